// The reference host: an in-memory host that implements every host
// operation, keeps current values, records every call in order and keeps
// what the component wrote into each object.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/component.hpp"
#include "refhost/method_context.hpp"
#include "refhost/objects.hpp"

namespace qvr::refhost {

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Recorder recorder;

  // Current values: every variable holds 0 until set.
  void setValue(const std::string& name, host::Value value) { values_[name] = std::move(value); }
  host::Value value(const std::string& name) const;
  // The values set so far, by name.
  const std::map<std::string, host::Value>& values() const { return values_; }

  // Which values the device gave in this session: a reply stored them, or
  // the device confirmed a write of them. Any other value is the host's own
  // (0 before anything set it), never to be shown as the device's.
  void markFromDevice(const std::string& name) { fromDevice_.insert(name); }
  bool fromDevice(const std::string& name) const { return fromDevice_.count(name) != 0; }
  // The device's value is to be read again (a write changed it).
  void markStale(const std::string& name) { fromDevice_.erase(name); }
  // Another device: every value the old one gave is dropped.
  void forgetDeviceValues();

  // While a ValueReads lives, it notes the name of every value read (the
  // component's reads during one Compute tell what its rules depend on).
  class ValueReads {
   public:
    explicit ValueReads(const Host& host) : host_(host), previous_(host.reads_) { host.reads_ = &names_; }
    ~ValueReads() { host_.reads_ = previous_; }
    ValueReads(const ValueReads&) = delete;
    ValueReads& operator=(const ValueReads&) = delete;
    const std::set<std::string>& names() const { return names_; }

   private:
    const Host& host_;
    std::set<std::string>* previous_;
    std::set<std::string> names_;
  };

  // While an Overlay lives, value() answers from its values first: a
  // running method's assignments not yet saved, seen by everything the
  // host does for that method's exchange.
  class Overlay {
   public:
    Overlay(Host& host, const std::map<std::string, host::Value>& values) : host_(host), previous_(host.overlay_) {
      host.overlay_ = &values;
    }
    ~Overlay() { host_.overlay_ = previous_; }
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

   private:
    Host& host_;
    const std::map<std::string, host::Value>* previous_;
  };

  // Running methods: the device, the user's answers and the record.
  MethodServices methods;
  // GetVariable, GetItemArray, GetCollection and GetMethod give no object
  // for these names.
  std::set<std::string> missing;
  // GetArrayElement and GetCollectionMember give nothing for these, as if
  // the element or member were not there.
  std::set<std::pair<std::string, std::int32_t>> droppedElements;
  std::set<std::pair<std::string, std::string>> droppedMembers;

  // The host's objects handed to the component.
  host::KernelPtr kernel() const { return kernel_; }
  host::ComponentModelPtr componentModel() const { return model_; }
  host::IHostObjectFactory& factory() { return *factory_; }
  Ptr<RefReferenceList> commandList, relationList;

  // Runs every Init operation of the data model and remembers it, so that
  // the host can compute items it is asked for but has not computed yet
  // (the source variables of copied enumerations, item arrays).
  void initAll(host::IDDDataModel& model);
  void attach(host::IDDDataModel* model) { model_ptr_ = model; }
  host::IDDDataModel* model() const { return model_ptr_; }

  // Declared items, in the order the component added them.
  const std::vector<Ptr<host::IDDItem>>& items() const { return items_; }
  void addItem(const Ptr<host::IDDItem>& item);
  // The declared variable object; without any declared variable, one is
  // made on first use (for tests that drive single rows).
  Ptr<RefVariable> variable(const std::string& name);
  Ptr<RefItemArray> itemArray(const std::string& name);
  Ptr<RefCollection> collection(const std::string& name);
  Ptr<RefMethod> method(const std::string& name);
  // Provides an item array with elements (index -> variable) as if it had
  // been computed.
  Ptr<RefItemArray> addItemArray(const std::string& name,
                                 const std::vector<std::pair<std::int32_t, std::string>>& elements);

  // Texts logged through ComponentModel.ErrorLog.
  std::vector<std::string> errors;

  // Computes an item's attributes unless already done (calls paused). A
  // failure does not end the look-up that asked for the item (the item is
  // answered as far as it was computed, and the asker's own reads report
  // what they miss); it is kept in preparationFailures, as "computing NAME:
  // what", for the one who asked.
  void ensureComputed(const Ptr<RefVariable>& var);
  void ensureComputed(const Ptr<RefItemArray>& array);
  void ensureComputed(const Ptr<RefCollection>& collection);
  std::vector<std::string> preparationFailures;

  // Declared items of the kinds the generic view has no typed view for.
  Ptr<RefCommand> command(const std::string& name) const;
  Ptr<RefMenu> menu(const std::string& name) const;
  Ptr<RefRefreshRelation> refreshRelation(const std::string& name) const;
  Ptr<RefUnitRelation> unitRelation(const std::string& name) const;

 private:
  template <class Obj, class Compute>
  void prepare(Obj& obj, const std::string& name, Compute compute);

  std::map<std::string, host::Value> values_;
  std::set<std::string> fromDevice_;
  mutable std::set<std::string>* reads_ = nullptr;
  const std::map<std::string, host::Value>* overlay_ = nullptr;
  std::map<std::string, Ptr<RefVariable>> variables_;
  std::map<std::string, Ptr<RefItemArray>> arrays_;
  std::map<std::string, Ptr<RefCollection>> collections_;
  std::map<std::string, Ptr<RefMethod>> methods_;
  std::vector<Ptr<host::IDDItem>> items_;
  // The generic items by the name they were declared with, in declaration
  // order: commands, menus and relations are looked up per exchange.
  std::map<std::string, std::vector<RefItem*>, std::less<>> generic_;
  std::vector<std::shared_ptr<void>> kept_;
  bool variablesDeclared_ = false;
  host::IDDDataModel* model_ptr_ = nullptr;
  Ptr<host::IKernel> kernel_;
  Ptr<host::IComponentModel> model_;
  std::unique_ptr<host::IHostObjectFactory> factory_;
};

}  // namespace qvr::refhost
