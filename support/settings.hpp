// Deployment settings of the component: the access codes that the rules
// compare with and the code the download hook unlocks the device with.
// Factory values are built in; a settings file can replace any of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvr::support {

struct AccessCodes {
  // Codes that unlock the user parameters.
  std::vector<std::int64_t> user{517, 729, 864};
  // Codes that unlock the service parameters.
  std::vector<std::int64_t> service{729, 864};
  // Codes that unlock the debug parameters.
  std::vector<std::int64_t> debug{864};
  // Codes under which the service parameters are shown (also as entries of
  // the offline service menus).
  std::vector<std::int64_t> serviceView{58214, 58213, 653, 729, 864};
  // Codes under which the online menu tree offers its service menu.
  std::vector<std::int64_t> serviceMenu{653, 729, 864, 58214};
  // Codes under which the offline menu tree offers its service menu.
  std::vector<std::int64_t> serviceMenuOffline{653, 729, 864};
  // Codes under which the menus show the access code, the operation mode and
  // the alarm acknowledgement read-only.
  std::vector<std::int64_t> menuReadOnly{58214};
  // Code the download hook writes to unlock the device.
  std::int64_t downloadUnlock = 517;
};

// Name of the settings file looked for beside the component library.
inline constexpr const char* kSettingsFileName = "QVR9A_0F_0401.settings";

// Parses settings text: one "role = code, code, ..." per line, '#' starts a
// comment, roles are user, service, debug, service_view, service_menu,
// service_menu_offline, menu_read_only, download_unlock.
// Unknown roles, malformed numbers and empty code lists are errors
// (std::nullopt, with the reason in *error).
std::optional<AccessCodes> parseAccessCodes(const std::string& text, std::string* error = nullptr);

// A settings file that is there but cannot be used: the text names the file
// and, for a line that cannot be parsed, the line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and parses a settings file; throws SettingsError when the path is
// not a readable file or a line is malformed.
AccessCodes readSettingsFile(const std::string& path);

// The codes in force, as one snapshot that a reader keeps for as long as it
// needs (a reload puts a new snapshot in force and leaves this one whole):
// those of the file chosen by useSettingsFile, else of the settings file
// beside the library, else the factory values. Throws SettingsError when
// the file beside the library is there but cannot be used.
std::shared_ptr<const AccessCodes> accessCodes();

// Puts the codes of the given file in force, in one atomic swap. Returns
// false (keeping the codes in force, the reason in *error) when the file
// cannot be read or parsed.
bool useSettingsFile(const std::string& path, std::string* error = nullptr);

// Folder of the loaded component library, without a trailing separator.
std::string libraryFolder();

}  // namespace qvr::support
