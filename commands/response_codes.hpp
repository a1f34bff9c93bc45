// Response codes: one row per code and text, with the commands that carry
// it. The same code can carry a different type and text in different
// commands (code 8).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qvr::commands {

// Response-code classes.
enum class ResponseType : std::int32_t {
  Success = 0,
  MiscWarning = 1,
  DataEntryWarning = 2,
  DataEntryError = 3,
  ModeError = 4,
  ProcessError = 5,
  MiscError = 6,
};

// Which commands (by command number) carry a row.
struct Carriers {
  enum class Rule : std::uint8_t { All, Only, AllExcept };
  Rule rule = Rule::All;
  std::vector<std::int32_t> commands;
  bool carries(std::int32_t command) const;
};
inline Carriers allCommands() { return {}; }
inline Carriers only(std::initializer_list<std::int32_t> commands) { return {Carriers::Rule::Only, commands}; }
inline Carriers allExcept(std::initializer_list<std::int32_t> commands) {
  return {Carriers::Rule::AllExcept, commands};
}

struct ResponseCodeRow {
  std::int32_t code = 0;
  ResponseType type = ResponseType::Success;
  const char* description = "";  // LangText
  Carriers carriers;
};

// Every row, ascending by code.
const std::vector<ResponseCodeRow>& responseCodeTable();

// The response codes of one command, ascending by code.
std::vector<const ResponseCodeRow*> responseCodesOf(std::int32_t command);

}  // namespace qvr::commands
