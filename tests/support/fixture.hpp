// The component over a fresh reference host with every Init operation done:
// set current values, compute a variable, look at what was written and at
// the host calls it made.
#pragma once

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/component.hpp"
#include "refhost/host.hpp"
#include "refhost/json.hpp"
#ifdef QVR_TEST_LOADS_COMPONENT
#include "session/component_library.hpp"
#endif

namespace qvr::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The component's classes. A host-side test loads the component library
// as a host does, once per process; a test of the component's internals
// has its code linked in.
#ifdef QVR_TEST_LOADS_COMPONENT
inline const tool::ComponentLibrary& componentLibrary() {
  static const tool::ComponentLibrary library(QVR_LIBRARY_PATH);
  return library;
}
inline std::unique_ptr<host::IDDDataModel> newDataModel(host::IHostObjectFactory& factory) {
  return componentLibrary().createDataModel(factory);
}
inline std::unique_ptr<host::IKernelInformation> newKernelInformation() {
  return componentLibrary().createKernelInformation();
}
#else
inline std::unique_ptr<host::IDDDataModel> newDataModel(host::IHostObjectFactory& factory) {
  return std::unique_ptr<host::IDDDataModel>(QVR_CreateDDDataModel(&factory));
}
inline std::unique_ptr<host::IKernelInformation> newKernelInformation() {
  return std::unique_ptr<host::IKernelInformation>(QVR_CreateKernelInformation());
}
#endif

// A current value as a failure message shows it.
inline std::string shown(const host::Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "(unset)";
  if (const auto* text = std::get_if<std::string>(&v)) return '"' + *text + '"';
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return std::to_string(std::get<double>(v));
}

class Component {
 public:
  Component() : model_(newDataModel(host.factory())) { host.initAll(*model_); }

  refhost::Host host;

  host::IDDDataModel& model() { return *model_; }
  void set(const std::string& name, host::Value value) { host.setValue(name, std::move(value)); }

  // ComputeVarAttrs on the declared object; the record holds only its calls.
  host::Ptr<refhost::RefVariable> compute(const std::string& name) {
    auto var = object(name);
    host.recorder.clear();
    host::Ptr<host::IDDVariable> obj = var;
    model_->ComputeVarAttrs(host.kernel(), host.componentModel(), name, obj);
    return var;
  }
  nlohmann::json attributes(const std::string& name) { return refhost::variableJson(*compute(name)); }

  // ComputeVarValidity on the declared object; the record holds its calls.
  bool validity(const std::string& name) {
    auto var = object(name);
    host.recorder.clear();
    host::Ptr<host::IDDVariable> obj = var;
    return model_->ComputeVarValidity(host.kernel(), host.componentModel(), name, obj);
  }

  // Runs a device method as the host does (InAbort false) and returns the
  // calls on its own method context as "<op> <args>"; the record holds every
  // call of the run.
  std::vector<std::string> runMethod(const std::string& name) {
    host::Ptr<host::IDDItem> obj = host.method(name)->AsItem();
    host.recorder.clear();
    bool inAbort = false;
    model_->ExecuteMethodBody(host.kernel(), host.componentModel(), name, obj, inAbort);
    std::vector<std::string> out;
    for (const auto& call : host.recorder.calls())
      if (call.on == "IDDMethodContext " + name)
        out.push_back(call.op + (call.args.empty() ? "" : std::string(" ").append(call.args.dump())));
    return out;
  }

  // Reads of a variable's current value in the last computation.
  std::size_t reads(const std::string& name) const { return host.recorder.count("GetVariable", name); }

  // The declared variable object (marked as computed, so that the host does
  // not prepare it on its own).
  host::Ptr<refhost::RefVariable> object(const std::string& name) {
    auto var = host.variable(name);
    if (!var) throw std::runtime_error("not a declared variable: " + name);
    var->computed = true;
    return var;
  }

 private:
  std::unique_ptr<host::IDDDataModel> model_;
};

}  // namespace qvr::testing
