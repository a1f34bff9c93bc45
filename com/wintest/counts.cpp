#include "com/wintest/counts.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <windows.h>

#include "com/wintest/host_servers.hpp"
#include "com/wintest/method_run.hpp"
#include "com/wintest/server_in_use.hpp"
#include "refhost/host.hpp"
#include "refhost/json.hpp"

namespace qvr::comtest {

namespace {

using CanUnload = HRESULT(STDAPICALLTYPE*)();

// A kernel that, on the first call the component makes into it, lets the
// host compute another item through the same DLL before it answers.
class NestingKernel final : public host::IKernel {
 public:
  NestingKernel(host::KernelPtr real, std::function<void()> nested)
      : real_(std::move(real)), nested_(std::move(nested)) {}
  bool nestedRan() const { return ran_; }

  Ptr<host::IDDVariable> GetVariable(const Ptr<host::IDDItemRef>& ref) override {
    nest();
    return real_->GetVariable(ref);
  }
  Ptr<host::IDDItemArray> GetItemArray(const Ptr<host::IDDItemRef>& ref) override {
    nest();
    return real_->GetItemArray(ref);
  }
  Ptr<host::IDDCollection> GetCollection(const Ptr<host::IDDItemRef>& ref) override {
    nest();
    return real_->GetCollection(ref);
  }
  Ptr<host::IDDMethod> GetMethod(const Ptr<host::IDDItemRef>& ref) override {
    nest();
    return real_->GetMethod(ref);
  }
  Ptr<host::IDDItem> GetArrayElement(const Ptr<host::IDDItemArray>& a, std::int32_t i) override {
    nest();
    return real_->GetArrayElement(a, i);
  }
  Ptr<host::IDDItem> GetCollectionMember(const Ptr<host::IDDCollection>& c, const std::string& m) override {
    nest();
    return real_->GetCollectionMember(c, m);
  }

 private:
  void nest() {
    if (ran_) return;
    ran_ = true;
    nested_();
  }
  host::KernelPtr real_;
  std::function<void()> nested_;
  bool ran_ = false;
};

std::vector<std::string> namesOf(const refhost::Host& host, host::ItemKind kind) {
  std::vector<std::string> names;
  for (const auto& item : host.items())
    if (refhost::refKind(refhost::itemRefOf(item)) == kind) names.push_back(refhost::itemName(item));
  return names;
}

nlohmann::json computeVariable(refhost::Host& host, host::IDDDataModel& model, const host::KernelPtr& kernel,
                               const std::string& name) {
  auto var = host.variable(name);
  Ptr<host::IDDVariable> obj = var;
  model.ComputeVarAttrs(kernel, host.componentModel(), name, obj);
  return refhost::variableJson(*var);
}

nlohmann::json computeCommand(refhost::Host& host, host::IDDDataModel& model, const host::KernelPtr& kernel,
                              const std::string& name) {
  auto command = host.command(name);
  Ptr<host::IDDCommand> obj = command;
  model.ComputeCmdAttrs(kernel, host.componentModel(), name, obj);
  return refhost::commandJson(*command);
}

// A command computed while the component waits in a kernel call in which
// the host computes a variable through the same DLL: both come out as they
// do one after the other.
void checkNestedCall(const ServerInUse& server, Results& r) {
  std::string inner, outer;
  nlohmann::json innerNested, outerNested;
  {
    refhost::Host host;
    HostClasses classes(host.factory());
    if (!r.check(classes.registered(), "nested call: host classes served")) return;
    auto model = comDataModel(server.createDataModel());
    host.initAll(*model);
    const auto variables = namesOf(host, host::ItemKind::Variable);
    if (!r.check(!variables.empty(), "nested call: a variable is declared")) return;
    inner = variables.front();
    for (const std::string& name : namesOf(host, host::ItemKind::Command)) {
      auto kernel = std::make_shared<NestingKernel>(
          host.kernel(), [&] { innerNested = computeVariable(host, *model, host.kernel(), inner); });
      outerNested = computeCommand(host, *model, kernel, name);
      if (kernel->nestedRan()) {
        outer = name;
        break;
      }
    }
  }
  if (!r.check(!outer.empty(), "nested call: a command whose computation calls the kernel")) return;
  refhost::Host host;
  HostClasses classes(host.factory());
  auto model = comDataModel(server.createDataModel());
  host.initAll(*model);
  const auto innerAlone = computeVariable(host, *model, host.kernel(), inner);
  const auto outerAlone = computeCommand(host, *model, host.kernel(), outer);
  r.check(!innerAlone.empty() && innerNested == innerAlone,
          "nested call: " + inner + " computed inside ComputeCmdAttrs(" + outer + ") is right", innerNested.dump());
  r.check(!outerAlone.empty() && outerNested == outerAlone, "nested call: " + outer + " around it is right",
          outerNested.dump());
}

struct Run {
  const char* method;
  std::vector<std::string> sets;
  bool unlocked;  // the device starts from the data set that unlocks it
};

}  // namespace

void runCounts(const Files& f, const std::string& dataSet, Results& r) {
  try {
    ServerInUse server(f);
    // Held so that DllCanUnloadNow can be asked whatever COM does with it.
    HMODULE module = LoadLibraryW(f.dll.c_str());
    auto canUnload =
        module ? reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")))
               : nullptr;
    if (!r.check(canUnload != nullptr, "DllCanUnloadNow found")) return;
    auto settled = [&](const std::string& after) {
      r.check(liveServers() == 0, after + ": the test host serves no object", std::to_string(liveServers()));
      r.check(canUnload() == S_OK, after + ": DllCanUnloadNow S_OK (no live object, no lock)");
    };

    {
      refhost::Host host;
      HostClasses classes(host.factory());
      auto model = comDataModel(server.createDataModel());
      host.initAll(*model);
      const auto dump = refhost::dumpJson(host, *model);
      r.check(!dump.empty() && canUnload() == S_FALSE, "full dump: the DLL is held while the model lives");
    }
    settled("full dump");

    const Run runs[] = {
        {"WriteTableToDevice_StdLin", {"parCustomerUnit=45"}, true},
        {"__QVR__init_download", {}, false},
        {"__QVR__pre_download", {"parOperationCodeOffP=517"}, false},
        {"__QVR__post_download", {"parLevelUllageMode=0", "parOperationCode_BACKUP=0"}, true},
    };
    for (const Run& run : runs) {
      MethodRunOptions o;
      o.method = run.method;
      o.state.sets = run.sets;
      if (run.unlocked) o.dataSet = dataSet;
      const auto out = methodResult(server, o);
      r.check(!out.contains("error"), std::string(run.method) + " runs through COM", out.dump());
      settled(run.method);
    }

    checkNestedCall(server, r);
    settled("nested call");
    FreeLibrary(module);
  } catch (const std::exception& e) {
    r.check(false, "counts", e.what());
  }
}

}  // namespace qvr::comtest
