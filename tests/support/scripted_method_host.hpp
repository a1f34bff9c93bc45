// A small host for running method bodies directly: current values, a log of
// every host call in order, exchanges that end in abort at chosen positions
// and a device that answers through a test's own function. Abort methods run
// nested through the same host, as the data model would run them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/component.hpp"
#include "methods/bodies.hpp"
#include "methods/execution.hpp"

namespace qvr::testing {

// Entries of ScriptedMethodHost::log as the component makes them.
using Log = std::vector<std::string>;
inline std::string int16(const std::string& variable, long value) {
  return "AssignInt " + variable + " " + std::to_string(value);
}
inline std::string int32(const std::string& variable, long value) {
  return "AssignLong " + variable + " " + std::to_string(value);
}
inline std::string send(int command, int transaction) {
  return "SendCommandTrans " + std::to_string(command) + " " + std::to_string(transaction);
}
inline const std::string kSave = "SaveValues";
inline void append(Log& log, const Log& more) { log.insert(log.end(), more.begin(), more.end()); }

class ScriptedMethodHost {
 public:
  // Current values; a variable never set holds 0.
  std::map<std::string, std::int64_t> values;
  // Every call the component made, in order, e.g. "AssignInt Lin2index 212",
  // "SendCommandTrans 174 2", "SaveValues". IsAborted and AbortMethods are
  // the frame's bookkeeping and are not logged.
  std::vector<std::string> log;
  // Numbers (from 1, counted over all executions) of the exchanges and
  // prompts that end in abort; the execution that made one stays aborted.
  std::set<int> abortAt;
  // The device: called for every exchange that does not end in abort, with
  // the host's values as they are at that moment. Prompts pass command -1.
  std::function<void(ScriptedMethodHost&, std::int32_t command, std::int32_t transaction)> device;
  // Byte 0 written by SendWithStatus.
  std::uint8_t responseCode = 0;

  std::int64_t value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? 0 : it->second;
  }

  // Runs a body by method name as the host's ExecuteMethodBody would.
  void run(const std::string& method, bool inAbort = false);

  // The logged calls that start with prefix, in order.
  std::vector<std::string> calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : log)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  int exchanges = 0;

 private:
  class Context;
  class ComponentModel;
  class DataModel;
  class Factory;

  // Counts an exchange; true when it ends in abort.
  bool exchange(std::int32_t command, std::int32_t transaction) {
    if (abortAt.count(++exchanges)) return true;
    if (device) device(*this, command, transaction);
    return false;
  }
};

namespace detail {

inline const std::map<std::string, methods::bodies::Body>& scriptedBodies() {
  using namespace methods::bodies;
  static const std::map<std::string, Body> bodies{
      {"abort_ReadTableFromDevice_StdLin", abort_ReadTableFromDevice_StdLin},
      {"ReadTableFromDevice_StdLin", ReadTableFromDevice_StdLin},
      {"abort_WriteTableToDevice_StdLin", abort_WriteTableToDevice_StdLin},
      {"WriteTableToDevice_StdLin", WriteTableToDevice_StdLin},
      {"Reset_Config_changed_Flag", Reset_Config_changed_Flag},
      {"Restart_Device", Restart_Device},
      {"__QVR__ResetCCFMethod", __QVR__ResetCCFMethod},
      {"__QVR__init_download", __QVR__init_download},
      {"__QVR__init_upload", __QVR__init_upload},
      {"__QVR__pre_download", __QVR__pre_download},
      {"__QVR__post_download", __QVR__post_download},
      {"__QVR__pre_upload", __QVR__pre_upload},
      {"__QVR__post_upload", __QVR__post_upload},
  };
  return bodies;
}

class ItemRef final : public host::IDDItemRef {
 public:
  explicit ItemRef(std::string name) : name_(std::move(name)) {}
  void Init(const std::string& name, host::ItemKind) override { name_ = name; }
  std::string Name() override { return name_; }
  host::ItemKind Kind() override { return host::ItemKind::Method; }

 private:
  std::string name_;
};

class ObjectCollection final : public host::IDDObjectCollection {
 public:
  std::int32_t Count() override { return 0; }
};

class ByteBuffer final : public host::IDDByteBuffer {
 public:
  explicit ByteBuffer(std::vector<std::string>& log) : log_(log) {}
  void Size(std::int32_t size) override {
    log_.push_back("Size " + std::to_string(size));
    bytes.assign(static_cast<std::size_t>(size), 0);
  }
  std::uint8_t ByteAt(std::int32_t index) override { return bytes.at(static_cast<std::size_t>(index)); }
  std::vector<std::uint8_t> bytes;

 private:
  std::vector<std::string>& log_;
};

}  // namespace detail

class ScriptedMethodHost::Context final : public host::IDDMethodContext {
 public:
  explicit Context(ScriptedMethodHost& h) : h_(h) {}

  std::int16_t IntValue(const std::string& name) override {
    h_.log.push_back("IntValue " + name);
    return static_cast<std::int16_t>(h_.value(name));
  }
  std::int32_t LongValue(const std::string& name) override {
    h_.log.push_back("LongValue " + name);
    return static_cast<std::int32_t>(h_.value(name));
  }
  double FloatValue(const std::string& name) override {
    h_.log.push_back("FloatValue " + name);
    return static_cast<double>(h_.value(name));
  }
  bool AssignInt(const std::string& name, std::int16_t value) override { return set("AssignInt", name, value); }
  bool AssignLong(const std::string& name, std::int32_t value) override { return set("AssignLong", name, value); }
  bool AssignFloat(const std::string& name, double value) override {
    return set("AssignFloat", name, static_cast<std::int64_t>(value));
  }
  bool AssignVariable(const std::string& destination, const std::string& source) override {
    h_.log.push_back("AssignVariable " + destination + " " + source);
    h_.values[destination] = h_.value(source);
    return true;
  }
  std::int32_t SaveValues() override {
    h_.log.push_back("SaveValues");
    return 0;
  }
  std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction) override {
    h_.log.push_back("SendCommandTrans " + std::to_string(command) + " " + std::to_string(transaction));
    exchange(command, transaction);
    return 0;
  }
  std::int32_t SendCommand(std::int32_t command) override {
    h_.log.push_back("SendCommand " + std::to_string(command));
    exchange(command, -1);
    return 0;
  }
  std::int32_t SendWithStatus(std::int32_t command, const host::Ptr<host::IDDByteBuffer>& buffer) override {
    h_.log.push_back("SendWithStatus " + std::to_string(command));
    auto bytes = std::dynamic_pointer_cast<detail::ByteBuffer>(buffer);
    if (!bytes || bytes->bytes.size() < 3) throw host::HostError("SendWithStatus needs a buffer of 3 bytes");
    if (!exchange(command, -1)) bytes->bytes[0] = h_.responseCode;
    return 0;
  }
  void DisplayResponseStatus(std::int32_t command, std::int32_t code) override {
    h_.log.push_back("DisplayResponseStatus " + std::to_string(command) + " " + std::to_string(code));
    exchange(-1, -1);
  }
  void SetPromptList(const host::Ptr<host::IDDObjectCollection>& list) override {
    h_.log.push_back(list ? "SetPromptList" : "SetPromptList (none)");
  }
  std::int32_t Acknowledge(const std::string& prompt, std::int32_t reserved) override {
    h_.log.push_back("Acknowledge " + prompt + " " + std::to_string(reserved));
    exchange(-1, -1);
    return 0;
  }
  bool AddAbortMethod(const std::string& method) override {
    h_.log.push_back("AddAbortMethod " + method);
    abortMethods_.push_back(method);
    return true;
  }
  bool IsAborted() override { return aborted_; }
  std::vector<host::Ptr<host::IDDItemRef>> AbortMethods() override {
    std::vector<host::Ptr<host::IDDItemRef>> refs;
    for (const auto& m : abortMethods_) refs.push_back(std::make_shared<detail::ItemRef>(m));
    return refs;
  }
  void SetCommStatusHandling(std::int32_t mask, std::int32_t action) override {
    h_.log.push_back("SetCommStatusHandling " + std::to_string(mask) + " " + std::to_string(action));
  }
  void SetDeviceStatusHandling(std::int32_t mask, std::int32_t action) override {
    h_.log.push_back("SetDeviceStatusHandling " + std::to_string(mask) + " " + std::to_string(action));
  }
  void SetExtendedStatusHandling(std::int32_t mask, std::int32_t action) override {
    h_.log.push_back("SetExtendedStatusHandling " + std::to_string(mask) + " " + std::to_string(action));
  }
  void SetNoDeviceHandling(std::int32_t action) override {
    h_.log.push_back("SetNoDeviceHandling " + std::to_string(action));
  }
  void SetCommErrorHandling(std::int32_t action) override {
    h_.log.push_back("SetCommErrorHandling " + std::to_string(action));
  }
  void SetResponseCodeHandling(std::int32_t action) override {
    h_.log.push_back("SetResponseCodeHandling " + std::to_string(action));
  }

 private:
  bool set(const char* op, const std::string& name, std::int64_t value) {
    h_.log.push_back(std::string(op) + " " + name + " " + std::to_string(value));
    h_.values[name] = value;
    return true;
  }
  bool exchange(std::int32_t command, std::int32_t transaction) {
    const bool ended = h_.exchange(command, transaction);
    if (ended) aborted_ = true;
    return ended;
  }

  ScriptedMethodHost& h_;
  bool aborted_ = false;
  std::vector<std::string> abortMethods_;
};

class ScriptedMethodHost::ComponentModel final : public host::IComponentModel {
 public:
  explicit ComponentModel(ScriptedMethodHost& h) : h_(h) {}
  host::Ptr<host::IDDItemList> Items() override { return nullptr; }
  host::Ptr<host::IDDErrorLog> ErrorLog() override { return nullptr; }
  host::Ptr<host::IDDMethodContext> GetMethodContext(const host::Ptr<host::IDDItem>&,
                                                     const std::string& name) override {
    h_.log.push_back("GetMethodContext " + name);
    return std::make_shared<Context>(h_);
  }

 private:
  ScriptedMethodHost& h_;
};

class ScriptedMethodHost::Factory final : public host::IHostObjectFactory {
 public:
  explicit Factory(ScriptedMethodHost& h) : h_(h) {}
  host::Ptr<host::IDDObjectCollection> NewObjectCollection() override {
    return std::make_shared<detail::ObjectCollection>();
  }
  host::Ptr<host::IDDByteBuffer> NewByteBuffer() override {
    h_.log.push_back("NewByteBuffer");
    return std::make_shared<detail::ByteBuffer>(h_.log);
  }
  // No body makes any other host object.
  host::Ptr<host::IDDItemRef> NewItemRef() override { return nullptr; }
  host::Ptr<host::IDDVariable> NewVariable() override { return nullptr; }
  host::Ptr<host::IDDCommand> NewCommand() override { return nullptr; }
  host::Ptr<host::IDDMenu> NewMenu() override { return nullptr; }
  host::Ptr<host::IDDMethod> NewMethod() override { return nullptr; }
  host::Ptr<host::IDDRefreshRelation> NewRefreshRelation() override { return nullptr; }
  host::Ptr<host::IDDUnitRelation> NewUnitRelation() override { return nullptr; }
  host::Ptr<host::IDDItemArray> NewItemArray() override { return nullptr; }
  host::Ptr<host::IDDCollection> NewCollection() override { return nullptr; }
  host::Ptr<host::IDDVariableType> NewVariableType() override { return nullptr; }
  host::Ptr<host::IDDEnumEntry> NewEnumEntry() override { return nullptr; }
  host::Ptr<host::IDDBitEnumEntry> NewBitEnumEntry() override { return nullptr; }
  host::Ptr<host::IDDStatusClass> NewStatusClass() override { return nullptr; }
  host::Ptr<host::IDDOutputClass> NewOutputClass() override { return nullptr; }
  host::Ptr<host::IDDOutputStatus> NewOutputStatus() override { return nullptr; }
  host::Ptr<host::IDDReferenceList> NewReferenceList() override { return nullptr; }
  host::Ptr<host::IDDIndexValueList> NewIndexValueList() override { return nullptr; }
  host::Ptr<host::IDDArrayElementList> NewArrayElementList() override { return nullptr; }
  host::Ptr<host::IDDArrayElement> NewArrayElement() override { return nullptr; }
  host::Ptr<host::IDDCollectionMemberList> NewCollectionMemberList() override { return nullptr; }
  host::Ptr<host::IDDCollectionMember> NewCollectionMember() override { return nullptr; }
  host::Ptr<host::IDDTransaction> NewTransaction() override { return nullptr; }
  host::Ptr<host::IDDDataItemList> NewDataItemList() override { return nullptr; }
  host::Ptr<host::IDDDataItem> NewDataItem() override { return nullptr; }
  host::Ptr<host::IDDResponseCodeList> NewResponseCodeList() override { return nullptr; }
  host::Ptr<host::IDDResponseCode> NewResponseCode() override { return nullptr; }
  host::Ptr<host::IDDRelationItemList> NewRelationItemList() override { return nullptr; }
  host::Ptr<host::IDDMenuItemList> NewMenuItemList() override { return nullptr; }
  host::Ptr<host::IDDMenuItem> NewMenuItem() override { return nullptr; }

 private:
  ScriptedMethodHost& h_;
};

// Runs bodies by name; everything else a data model does is not needed here.
class ScriptedMethodHost::DataModel final : public host::IDDDataModel {
 public:
  explicit DataModel(ScriptedMethodHost& h) : h_(h), factory_(h) {}

  void ExecuteMethodBody(const host::KernelPtr& kernel, const host::ComponentModelPtr& componentModel,
                         const std::string& name, host::Ptr<host::IDDItem>& obj, bool& inAbort) override {
    h_.log.push_back(std::string("ExecuteMethodBody ") + name + (inAbort ? " (in abort)" : ""));
    const auto& bodies = detail::scriptedBodies();
    auto body = bodies.find(name);
    if (body == bodies.end()) throw host::HostError("no body for " + name);
    methods::Execution x(*this, kernel, componentModel, name, obj, inAbort, factory_);
    body->second(x);
  }

  void InitVariables(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                     const host::ReferenceListPtr&) override {}
  void InitCommands(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                    const host::ReferenceListPtr&) override {}
  void InitMenus(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                 const host::ReferenceListPtr&) override {}
  void InitMethods(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                   const host::ReferenceListPtr&) override {}
  void InitRelations(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                     const host::ReferenceListPtr&) override {}
  void InitArrays(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                  const host::ReferenceListPtr&) override {}
  void InitCollections(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                       const host::ReferenceListPtr&) override {}
  void InitEditDisplays(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                        const host::ReferenceListPtr&) override {}
  host::Ptr<host::IDDVariable> ComputeVarAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                               const std::string&, host::Ptr<host::IDDVariable>& o) override {
    return o;
  }
  host::Ptr<host::IDDVariable> ComputeVarType(const host::KernelPtr&, const host::ComponentModelPtr&,
                                              const std::string&, host::Ptr<host::IDDVariable>& o) override {
    return o;
  }
  bool ComputeVarValidity(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                          host::Ptr<host::IDDVariable>&) override {
    return true;
  }
  host::Ptr<host::IDDCommand> ComputeCmdAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                              const std::string&, host::Ptr<host::IDDCommand>& o) override {
    return o;
  }
  host::Ptr<host::IDDMenu> ComputeMenuAttrs(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                                            host::Ptr<host::IDDMenu>& o) override {
    return o;
  }
  host::Ptr<host::IDDMethod> ComputeMethodAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                const std::string&, host::Ptr<host::IDDMethod>& o) override {
    return o;
  }
  bool ComputeMethodValidity(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string&,
                             host::Ptr<host::IDDMethod>&) override {
    return true;
  }
  host::Ptr<host::IDDRefreshRelation> ComputeRefreshSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                              const std::string&,
                                                              host::Ptr<host::IDDRefreshRelation>& o) override {
    return o;
  }
  host::Ptr<host::IDDUnitRelation> ComputeUnitSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                        const std::string&,
                                                        host::Ptr<host::IDDUnitRelation>& o) override {
    return o;
  }
  host::Ptr<host::IDDItemArray> ComputeArrayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                  const std::string&, host::Ptr<host::IDDItemArray>& o) override {
    return o;
  }
  host::Ptr<host::IDDCollection> ComputeCollectionAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                        const std::string&,
                                                        host::Ptr<host::IDDCollection>& o) override {
    return o;
  }
  host::Ptr<host::IDDEditDisplay> ComputeEditDisplayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                          const std::string&,
                                                          host::Ptr<host::IDDEditDisplay>& o) override {
    return o;
  }
  host::Ptr<host::IDDWriteAsOne> ComputeWriteAsOneSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                            const std::string&,
                                                            host::Ptr<host::IDDWriteAsOne>& o) override {
    return o;
  }
  host::Ptr<host::IDDObjectCollection> GetCompilerAttrs() override { return nullptr; }

 private:
  ScriptedMethodHost& h_;
  Factory factory_;
};

inline void ScriptedMethodHost::run(const std::string& method, bool inAbort) {
  DataModel model(*this);
  host::ComponentModelPtr componentModel = std::make_shared<ComponentModel>(*this);
  host::Ptr<host::IDDItem> obj;
  model.ExecuteMethodBody(nullptr, componentModel, method, obj, inAbort);
}

}  // namespace qvr::testing
