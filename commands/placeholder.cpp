// PLACEHOLDER until the command catalogue lands: no commands.
#include "commands/commands.hpp"

namespace qvr::commands {
const std::vector<std::string>& names() {
  static const std::vector<std::string> none;
  return none;
}
void write(std::size_t, host::IKernel&, host::IComponentModel&, host::IHostObjectFactory&, host::IDDCommand&) {}
}  // namespace qvr::commands
