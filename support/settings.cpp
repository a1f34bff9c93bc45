#include "support/settings.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qvr::support {

namespace {

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool parseCodes(const std::string& text, std::vector<std::int64_t>& out) {
  out.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = std::min(text.find(',', start), text.size());
    const std::string item = trim(text.substr(start, comma - start));
    start = comma + 1;
    std::int64_t code = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), code);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return false;
    out.push_back(code);
  }
  return !out.empty();
}

void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

// The snapshot in force; empty until the first reader loads it.
std::atomic<std::shared_ptr<const AccessCodes>> gCodes;

}  // namespace

std::optional<AccessCodes> parseAccessCodes(const std::string& text, std::string* error) {
  AccessCodes codes;
  std::stringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      fail(error, "line " + std::to_string(number) + ": expected 'role = codes'");
      return std::nullopt;
    }
    const std::string role = trim(line.substr(0, eq));
    std::vector<std::int64_t> values;
    if (!parseCodes(line.substr(eq + 1), values)) {
      fail(error, "line " + std::to_string(number) + ": codes must be integers separated by commas");
      return std::nullopt;
    }
    if (role == "user")
      codes.user = values;
    else if (role == "service")
      codes.service = values;
    else if (role == "debug")
      codes.debug = values;
    else if (role == "service_view")
      codes.serviceView = values;
    else if (role == "service_menu")
      codes.serviceMenu = values;
    else if (role == "service_menu_offline")
      codes.serviceMenuOffline = values;
    else if (role == "menu_read_only")
      codes.menuReadOnly = values;
    else if (role == "download_unlock" && values.size() == 1)
      codes.downloadUnlock = values.front();
    else {
      fail(error, "line " + std::to_string(number) + ": unknown role or wrong number of codes: " + role);
      return std::nullopt;
    }
  }
  return codes;
}

AccessCodes readSettingsFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw SettingsError("settings file " + path + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsError("settings file " + path + ": cannot be read: " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw SettingsError("settings file " + path + ": cannot be read");
  std::string why;
  auto codes = parseAccessCodes(text.str(), &why);
  if (!codes) throw SettingsError("settings file " + path + ", " + why);
  return *codes;
}

std::shared_ptr<const AccessCodes> accessCodes() {
  if (auto codes = gCodes.load()) return codes;
  // A settings file beside the library replaces the factory values; one
  // that is there but cannot be used is an error, not the factory values.
  const std::string path = libraryFolder() + "/" + kSettingsFileName;
  std::error_code ec;
  auto loaded =
      std::make_shared<const AccessCodes>(std::filesystem::exists(path, ec) ? readSettingsFile(path) : AccessCodes{});
  // Another reader, or useSettingsFile, may have been first: theirs stands.
  std::shared_ptr<const AccessCodes> expected;
  if (!gCodes.compare_exchange_strong(expected, loaded)) return expected;
  return loaded;
}

bool useSettingsFile(const std::string& path, std::string* error) {
  try {
    gCodes.store(std::make_shared<const AccessCodes>(readSettingsFile(path)));
    return true;
  } catch (const SettingsError& e) {
    fail(error, e.what());
    return false;
  }
}

std::string libraryFolder() {
#if defined(_WIN32)
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&libraryFolder), &module);
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  const auto slash = path.find_last_of(L"\\/");
  path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), utf8.data(), bytes, nullptr, nullptr);
  return utf8;
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname) return {};
  char resolved[4096];
  std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
#endif
}

}  // namespace qvr::support
