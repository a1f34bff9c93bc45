// The page's words for texts the component gives only in English. The
// component's texts stay as they are (its texts and its COM build are fixed);
// where a label has no segment in the page's language, the page shows the
// host's own word for it from one small table, keyed by the component's
// English text. Only the page uses this: the CLI shows the component's texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvr::ui {

// A text of the component (a label, "|en|…|de|…") as the page shows it in
// `lang`: the component's own segment for the language when it has one,
// else the host's word for its English text, else what the host shows
// (the English). `absent` when the component gave no text. The test
// language "kt" always shows the component's text.
std::string pageText(const std::optional<std::string>& text, const std::string& lang, const std::string& absent = "");

// The same without the blanks around it that a fixed-width display needed:
// a label as a message names it.
std::string pageLabel(const std::optional<std::string>& text, const std::string& lang, const std::string& absent);

// The host's word in `lang` for the component's English text (runs of blanks
// and line breaks count as one blank); nothing when the table has none.
std::optional<std::string> hostWord(std::string_view english, std::string_view lang);

}  // namespace qvr::ui
