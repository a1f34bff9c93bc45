#include "ui/web_root.hpp"

#include <filesystem>
#include <stdexcept>

namespace qvr::ui {

namespace {
bool holdsPage(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / "index.html", ec);
}
}  // namespace

std::vector<std::string> defaultWebRoots() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(".") : program.parent_path();
  return {(folder / "ui-web").string(), (folder / QVR_WEBDIR_FROM_BINDIR).lexically_normal().string()};
}

std::string findWebRoot(const std::string& given) {
  if (!given.empty()) {
    if (!holdsPage(given)) throw std::runtime_error("no page in " + given + ": it has no index.html");
    return given;
  }
  const auto places = defaultWebRoots();
  for (const auto& place : places)
    if (holdsPage(place)) return place;
  std::string looked;
  for (const auto& place : places) looked += (looked.empty() ? "" : " nor in ") + place;
  throw std::runtime_error("the page of qvrdd ui is neither in " + looked + " (give its folder with --web-root)");
}

}  // namespace qvr::ui
