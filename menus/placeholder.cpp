// PLACEHOLDER until the menu catalogue lands: no menus.
#include "menus/menus.hpp"

namespace qvr::menus {
const std::vector<std::string>& names() {
  static const std::vector<std::string> none;
  return none;
}
void write(std::size_t, host::IKernel&, host::IComponentModel&, host::IHostObjectFactory&, host::IDDMenu&) {}
}  // namespace qvr::menus
