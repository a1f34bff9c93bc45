// PLACEHOLDER until the method catalogue lands: no methods.
#include "methods/methods.hpp"

namespace qvr::methods {
const std::vector<std::string>& names() {
  static const std::vector<std::string> none;
  return none;
}
void writeAttributes(std::size_t, host::IDDMethod&) {}
void execute(std::size_t, host::IDDDataModel&, const host::KernelPtr&, const host::ComponentModelPtr&,
             const std::string&, host::Ptr<host::IDDItem>&, bool, host::IHostObjectFactory&) {}
}  // namespace qvr::methods
