// The device description held against the simulator's device table. The
// simulator's rules are its own rows (simulator/device_*.cpp); the
// component describes the same device to a host. For every command, every
// parameter index, every variable the device carries and a handful of
// device states, both must say the same: layouts, response codes, wire
// types, write access, ranges, enumerations, units and the overspill
// protection (WHG) locks. A difference between the description and the
// device fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "host/component.hpp"
#include "refhost/host.hpp"
#include "refhost/langtext.hpp"
#include "simulator/device_table.hpp"
#include "simulator/store.hpp"

namespace {

using qvr::refhost::Recorder;
using qvr::simulator::AccessCodes;
using qvr::simulator::CommandLayout;
using qvr::simulator::DataItem;
using qvr::simulator::DeviceTable;
using qvr::simulator::Store;
using qvr::simulator::Values;
using qvr::simulator::WireType;
namespace host = qvr::host;
namespace refhost = qvr::refhost;

constexpr int kWriteFlag = 0;
constexpr std::int32_t kReadOnlyQualifier = 1;

// What the host derives from parAbsMaxMessDist after reading it (the
// post-read action parAbsMaxMessDist_special_recalc): the maximum measuring
// distance in mm, or in inches in an imperial unit. Written here again on
// purpose: the device's own rule is what this test checks.
std::optional<double> hostMaxDistanceInSmallUnits(const Values& values) {
  const double unit = qvr::simulator::numberOf(values.at("parDistanceUnit")).value_or(0);
  const double distance = qvr::simulator::numberOf(values.at("parAbsMaxMessDist")).value_or(0);
  if (unit == 45) return distance * 1000;
  if (unit == 44) return distance * 12;
  if (unit == 47 || unit == 49) return distance;
  return std::nullopt;
}

// The component over a reference host, as a host connected to the device
// sees it.
class Component {
 public:
  Component() {
    Recorder::Pause pause(host_.recorder);
    host_.initAll(*model_);
  }

  // The device's values, and the host-side ones a connected host holds.
  void present(const Values& values) {
    for (const auto& [name, value] : values) host_.setValue(name, value);
    host_.setValue("IsOnline", std::int64_t{1});
    if (auto special = hostMaxDistanceInSmallUnits(values)) host_.setValue("parAbsMaxMessDist_special", *special);
  }
  void set(const std::string& name, const host::Value& value) { host_.setValue(name, value); }

  host::Ptr<refhost::RefVariable> variable(const std::string& name) {
    Recorder::Pause pause(host_.recorder);
    auto var = std::make_shared<refhost::RefVariable>(host_, host_.recorder);
    auto ref = std::make_shared<refhost::RefItemRef>(host_.recorder);
    ref->Init(name, host::ItemKind::Variable);
    var->ItemRef(ref);
    var->computed = true;
    host::Ptr<host::IDDVariable> obj = var;
    model_->ComputeVarAttrs(host_.kernel(), host_.componentModel(), name, obj);
    return var;
  }

  std::map<int, std::string> elements(const std::string& array) {
    Recorder::Pause pause(host_.recorder);
    auto obj = host_.itemArray(array);
    EXPECT_TRUE(obj) << array;
    std::map<int, std::string> out;
    if (!obj) return out;
    host_.ensureComputed(obj);
    if (obj->elements)
      for (const auto& element : obj->elements->elements) out[element->index] = element->item;
    return out;
  }

  std::vector<std::string> declared(host::ItemKind kind) {
    std::vector<std::string> names;
    for (const auto& item : host_.items())
      if (auto ref = item->ItemRef(); ref && ref->Kind() == kind) names.push_back(ref->Name());
    return names;
  }

  host::Ptr<refhost::RefCommand> command(const std::string& name) {
    Recorder::Pause pause(host_.recorder);
    auto obj = std::make_shared<refhost::RefCommand>(host_.recorder);
    host::Ptr<host::IDDCommand> handle = obj;
    model_->ComputeCmdAttrs(host_.kernel(), host_.componentModel(), name, handle);
    return obj;
  }

  // Every menu entry that shows a variable, with whether it is read-only.
  std::vector<std::pair<std::string, bool>> menuEntries(std::int64_t operationMode) {
    Recorder::Pause pause(host_.recorder);
    host_.setValue("parOperationMode", operationMode);
    host_.setValue("parOperationCode", std::int64_t{0});
    host_.setValue("PrintActivate", std::int64_t{0});
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& name : declared(host::ItemKind::Menu)) {
      auto menu = std::make_shared<refhost::RefMenu>(host_.recorder);
      host::Ptr<host::IDDMenu> handle = menu;
      model_->ComputeMenuAttrs(host_.kernel(), host_.componentModel(), name, handle);
      if (!menu->items) continue;
      for (const auto& entry : menu->items->items) {
        if (!entry->itemRef || entry->itemRef->kind != host::ItemKind::Variable) continue;
        const auto q = entry->qualifiers.find(kReadOnlyQualifier);
        out.emplace_back(entry->itemRef->name, q != entry->qualifiers.end() && q->second);
      }
    }
    return out;
  }

 private:
  refhost::Host host_;
  std::unique_ptr<host::IDDDataModel> model_{QVR_CreateDDDataModel(&host_.factory())};
};

// A command's data items as the component lists them.
struct Item {
  std::optional<int> constant;
  std::string variable;
  int mask = 0;
  bool isIndex = false;
};
std::vector<Item> itemsOf(const host::Ptr<refhost::RefDataItemList>& list) {
  std::vector<Item> out;
  if (!list) return out;
  for (const auto& item : list->items) {
    Item i;
    if (item->kind.value_or(1) == 0)
      i.constant = item->constant.value_or(0);
    else if (item->itemRef && item->itemRef->kind == host::ItemKind::Variable)
      i.variable = item->itemRef->name;
    i.mask = item->mask.value_or(0);
    i.isIndex = item->isIndex.value_or(false);
    out.push_back(i);
  }
  return out;
}

class DeviceTableTest : public ::testing::Test {
 protected:
  DeviceTable table;
  Component component;
};

// ---- commands ----

// The variable a selected item stands for, given what the index selects.
std::string selectedName(const DeviceTable& table, const DataItem& item, int index) {
  using Selected = DataItem::Selected;
  if (item.selected == Selected::Parameter) return table.parameters().at(index);
  const auto& line = table.tableLines().at(index);
  return item.selected == Selected::TableLevel ? line.level : line.volume;
}

void expectSameItems(const DeviceTable& table, const std::vector<DataItem>& device, const std::vector<Item>& described,
                     std::optional<int> index, const std::string& where) {
  ASSERT_EQ(device.size(), described.size()) << where;
  for (std::size_t i = 0; i < device.size(); ++i) {
    const std::string at = where + " item " + std::to_string(i);
    const DataItem& d = device[i];
    const Item& c = described[i];
    EXPECT_EQ(d.constant ? std::optional<int>(*d.constant) : std::nullopt, c.constant) << at;
    EXPECT_EQ(d.mask, c.mask) << at;
    EXPECT_EQ(d.isIndex, c.isIndex) << at;
    if (d.selected == DataItem::Selected::None) {
      EXPECT_EQ(d.variable, c.variable) << at;
    } else if (index) {
      EXPECT_EQ(selectedName(table, d, *index), c.variable) << at;
    }
  }
}

// Every reply opens with the two status bytes; the device's layouts leave
// them out.
std::vector<Item> withoutStatus(std::vector<Item> reply) {
  for (const char* status : {"response_code", "device_status"})
    if (!reply.empty() && reply.front().variable == status) reply.erase(reply.begin());
  return reply;
}

TEST_F(DeviceTableTest, EveryCommandHasTheDescribedLayoutAndResponseCodes) {
  component.set("Lin2index", std::int64_t{212});
  component.set("variable_array_index", std::int64_t{0});
  std::set<int> described;
  for (const auto& name : component.declared(host::ItemKind::Command)) {
    const auto c = component.command(name);
    const int number = c->number.value_or(-1);
    described.insert(number);
    const CommandLayout* layout = table.command(number);
    ASSERT_TRUE(layout) << "the device has no command " << number << " (" << name << ")";
    EXPECT_EQ(layout->name, name);
    EXPECT_EQ(static_cast<int>(layout->operation), c->operation.value_or(0)) << name;
    std::map<int, int> codes;
    if (c->responseCodes)
      for (const auto& code : c->responseCodes->codes) codes[code->code.value_or(0)] = code->type.value_or(0);
    std::map<int, int> deviceCodes;
    for (const auto& [code, type] : layout->responseCodes) deviceCodes[code] = static_cast<int>(type);
    EXPECT_EQ(deviceCodes, codes) << name;
    std::set<int> transactions;
    for (const auto& t : c->transactions->transactions) {
      const int n = t->number.value_or(0);
      transactions.insert(n);
      const auto it = layout->transactions.find(n);
      ASSERT_NE(it, layout->transactions.end()) << name << " transaction " << n;
      // Transaction 2 names the table line of index 212, the others the
      // parameter of index 0 or of their constant bytes.
      const std::optional<int> index = n == 2 ? 212 : n == 3 ? 46 : 0;
      const std::string where = name + " transaction " + std::to_string(n);
      expectSameItems(table, it->second.request, itemsOf(t->request), n >= 3 ? std::nullopt : index,
                      where + " request");
      expectSameItems(table, it->second.reply, withoutStatus(itemsOf(t->reply)), n >= 3 ? std::nullopt : index,
                      where + " reply");
    }
    EXPECT_EQ(transactions.size(), layout->transactions.size()) << name;
  }
  std::set<int> device;
  for (const auto& [number, layout] : table.commands()) device.insert(number);
  EXPECT_EQ(device, described);
}

// The fixed-index forms of 174 and 175 carry the host's own copies of the
// parameters 46 and 0 (parOperationMode_DIAGNOSTIC): the same value on the
// wire, so the same type.
TEST_F(DeviceTableTest, TheFixedIndexFormsCarryTheirParametersType) {
  for (const char* name : {"read_index_parameter", "write_index_parameter"}) {
    const auto c = component.command(name);
    for (const auto& t : c->transactions->transactions) {
      const int n = t->number.value_or(0);
      if (n < 3) continue;
      const auto request = itemsOf(t->request);
      ASSERT_GE(request.size(), 2u);
      ASSERT_TRUE(request[0].constant && request[1].constant);
      const int index = *request[0].constant * 256 + *request[1].constant;
      const auto reply = withoutStatus(itemsOf(t->reply));
      ASSERT_EQ(reply.size(), 1u);
      const auto copy = component.variable(reply[0].variable);
      const WireType& device = *table.wireType(table.parameters().at(index));
      EXPECT_EQ(copy->type->typeCode.value_or(-1), device.code) << name << " " << n;
      EXPECT_EQ(copy->type->size.value_or(0), device.size) << name << " " << n;
    }
  }
}

// ---- indices ----

TEST_F(DeviceTableTest, EveryParameterIndexSelectsTheDescribedVariableAndUnit) {
  EXPECT_EQ(component.elements("variable_array_val"), table.parameters());
  const auto units = component.elements("variable_array_unit");
  for (const auto& [index, name] : table.parameters()) {
    const auto unit = units.find(index);
    // nul_unit is the description's "no unit".
    const std::optional<std::string> described =
        unit == units.end() || unit->second == "nul_unit" ? std::nullopt : std::optional(unit->second);
    EXPECT_EQ(table.unitVariableOf(index), described) << "index " << index << " (" << name << ")";
    // The index commands select it by its index.
    component.set("variable_array_index", std::int64_t{index});
    for (const char* command : {"read_index_parameter", "write_index_parameter"}) {
      const auto c = component.command(command);
      const auto& reply = c->transactions->transactions.front()->reply;
      EXPECT_EQ(withoutStatus(itemsOf(reply)).at(0).variable, name) << command << " index " << index;
    }
  }
}

TEST_F(DeviceTableTest, EveryTableLineAndFormatIndexIsTheDescribedOne) {
  const auto levels = component.elements("XValue_00_00_com");
  const auto volumes = component.elements("YValue_00_00_com");
  ASSERT_EQ(levels.size(), table.tableLines().size());
  for (const auto& [index, line] : table.tableLines()) {
    EXPECT_EQ(levels.at(index), line.level) << index;
    EXPECT_EQ(volumes.at(index), line.volume) << index;
    component.set("Lin2index", std::int64_t{index});
    const auto reply =
        withoutStatus(itemsOf(component.command("read_index_parameter")->transactions->transactions[1]->reply));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0].variable, line.level);
    EXPECT_EQ(reply[1].variable, line.volume);
  }
  EXPECT_EQ(component.elements("format_table"), table.formatTable());
}

// ---- variables ----

// Every variable a command, a parameter index, a table line or the format
// table names, with its wire type.
TEST_F(DeviceTableTest, TheDeviceCarriesEveryDescribedVariableWithItsType) {
  component.set("Lin2index", std::int64_t{212});
  std::set<std::string> carried;
  for (const auto& name : component.declared(host::ItemKind::Command)) {
    const auto command = component.command(name);
    for (const auto& t : command->transactions->transactions)
      for (const auto& list : {itemsOf(t->request), withoutStatus(itemsOf(t->reply))})
        for (const auto& item : list)
          if (!item.variable.empty() && !item.isIndex) carried.insert(item.variable);
  }
  for (const auto& [index, name] : component.elements("variable_array_val")) carried.insert(name);
  for (const auto& array : {"XValue_00_00_com", "YValue_00_00_com", "format_table"})
    for (const auto& [index, name] : component.elements(array)) carried.insert(name);
  // The fixed-index forms name host-side copies (checked above).
  for (const auto& name : {"parOperationMode_DIAGNOSTIC", "parOperationCode_DIAGNOSTIC"}) carried.erase(name);

  std::set<std::string> device;
  for (const auto& [name, type] : table.variables()) device.insert(name);
  EXPECT_EQ(device, carried);
  for (const auto& name : carried) {
    const WireType* type = table.wireType(name);
    if (!type) continue;
    const auto var = component.variable(name);
    EXPECT_EQ(type->code, var->type->typeCode.value_or(qvr::simulator::type_code::kFloat)) << name;
    EXPECT_EQ(type->size, var->type->size.value_or(0)) << name;
  }
}

// Read-only in overspill protection: a menu entry of the variable turns
// read-only when parOperationMode is 1.
TEST_F(DeviceTableTest, OverspillProtectionLocksWhatTheMenusLock) {
  const auto standard = component.menuEntries(0);
  const auto protection = component.menuEntries(1);
  ASSERT_EQ(standard.size(), protection.size());
  std::set<std::string> locked;
  for (std::size_t i = 0; i < standard.size(); ++i)
    if (protection[i].second && !standard[i].second) locked.insert(protection[i].first);
  for (const auto& [name, type] : table.variables()) EXPECT_EQ(table.whgLocked(name), locked.count(name) != 0) << name;
}

// A device state: the factory's, with some values changed.
struct State {
  const char* what;
  Values changes;
};

bool sameBound(const std::optional<double>& device, const std::optional<double>& described, const WireType& type) {
  if (!device || !described) return device.has_value() == described.has_value();
  // A float travels in single precision: that is what both must agree on.
  if (type.isFloat()) return static_cast<float>(*device) == static_cast<float>(*described);
  return *device == *described;
}

std::optional<double> described(const std::map<std::int32_t, double>& bounds) {
  const auto it = bounds.find(0);
  if (it == bounds.end()) return std::nullopt;
  return it->second;
}

std::string bound(const std::optional<double>& value) {
  std::ostringstream out;
  if (value.has_value()) out << value.value();
  return value.has_value() ? out.str() : "none";
}

TEST_F(DeviceTableTest, EveryVariableHasTheDescribedRulesInEachState) {
  const AccessCodes codes;
  using I = std::int64_t;
  const State states[] = {
      {"factory, locked", {}},
      {"user code", {{"parOperationCode", I{codes.user}}}},
      {"service code", {{"parOperationCode", I{codes.service}}}},
      {"debug code", {{"parOperationCode", I{codes.debug}}}},
      {"a code that unlocks nothing", {{"parOperationCode", I{1111}}}},
      {"WHG, user code", {{"parOperationCode", I{codes.user}}, {"parOperationMode", I{1}}}},
      {"WHG, locked", {{"parOperationMode", I{1}}}},
      {"feet", {{"parOperationCode", I{codes.user}}, {"parDistanceUnit", I{44}}, {"parCustomerUnit", I{44}}}},
      {"inches, long range",
       {{"parOperationCode", I{codes.user}},
        {"parDistanceUnit", I{47}},
        {"parAbsMaxMessDist", 1200.0},
        {"parCustomerUnit", I{47}}}},
      {"millimetres",
       {{"parOperationCode", I{codes.user}}, {"parDistanceUnit", I{49}}, {"parAbsMaxMessDist", 30000.0}}},
      {"level in the customer unit, manual table",
       {{"parOperationCode", I{codes.user}},
        {"parLevelUllageMode", I{0}},
        {"parLinearisation", I{241}},
        {"parCustomerUnit", I{57}}}},
      {"ullage in the customer unit, semi-automatic",
       {{"parOperationCode", I{codes.service}}, {"parLevelUllageMode", I{2}}, {"parLinearisation", I{242}}}},
      {"cylinder", {{"parOperationCode", I{codes.user}}, {"parLevelUllageMode", I{0}}, {"parLinearisation", I{245}}}},
      {"table on, ullage in the distance unit",
       {{"parOperationCode", I{codes.user}}, {"parLevelUllageMode", I{3}}, {"parLinearisation", I{4}}}},
      {"multidrop, four-wire", {{"parOperationCode", I{codes.user}}, {"parCommAddress", I{3}}, {"parWireType", I{1}}}},
  };
  for (const auto& state : states) {
    Store store = qvr::simulator::factoryStore(table);
    for (const auto& [name, value] : state.changes) store.set(name, value);
    component.present(store.values);
    for (const auto& [name, type] : table.variables()) {
      const std::string where = std::string(state.what) + ": " + name;
      const auto device = table.rules(name, store.state());
      const auto var = component.variable(name);
      EXPECT_EQ(device.writable, var->handling[kWriteFlag].value_or(true)) << where;
      const auto& t = *var->type;
      const auto min = described(t.minValue);
      const auto max = described(t.maxValue);
      EXPECT_TRUE(sameBound(device.min, min, type)) << where << " min " << bound(device.min) << " / " << bound(min);
      EXPECT_TRUE(sameBound(device.max, max, type)) << where << " max " << bound(device.max) << " / " << bound(max);
      std::vector<std::int64_t> entries;
      for (const auto& [value, entry] : t.enumEntries) entries.push_back(value);
      std::vector<std::int64_t> deviceEntries = device.entries;
      std::sort(entries.begin(), entries.end());
      std::sort(deviceEntries.begin(), deviceEntries.end());
      EXPECT_EQ(deviceEntries, entries) << where;
      EXPECT_EQ(table.constantUnit(name, store.state()), refhost::chooseSegment(var->constantUnit.value_or(""), "en"))
          << where;
    }
  }
}

}  // namespace
