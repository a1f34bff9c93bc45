// Where `qvrdd ui` finds its page.
#pragma once

#include <string>
#include <vector>

namespace qvr::ui {

// The page's folder: `given` when not empty, else the first of the
// default places that holds the page. Throws std::runtime_error naming
// the folders looked in when none holds index.html: the server does not
// start without its page.
std::string findWebRoot(const std::string& given);

// ui-web beside the running program (the build tree), then the install
// tree's page folder relative to the program's.
std::vector<std::string> defaultWebRoots();

}  // namespace qvr::ui
