#include "simulator/description.hpp"

#include <stdexcept>

#include "host/component.hpp"
#include "refhost/host.hpp"

namespace qvr::simulator {
namespace {

using refhost::Recorder;

constexpr std::int32_t kReadOnlyQualifier = 1;
constexpr int kWriteFlag = 0;

// Item arrays that name the device's indexed values.
constexpr const char* kParameterArray = "variable_array_val";
constexpr const char* kUnitArray = "variable_array_unit";
constexpr const char* kTableLevelArray = "XValue_00_00_com";
constexpr const char* kTableVolumeArray = "YValue_00_00_com";
constexpr const char* kFormatArray = "format_table";

// The maximum measuring distance in millimetres or inches, as the host
// derives it after reading parAbsMaxMessDist; three rows take their maximum
// from it.
std::optional<double> maxDistanceInSmallUnits(const Values& current) {
  const auto unit = current.find("parDistanceUnit");
  const auto distance = current.find("parAbsMaxMessDist");
  if (unit == current.end() || distance == current.end()) return std::nullopt;
  const auto u = numberOf(unit->second);
  const auto d = numberOf(distance->second);
  if (!u || !d) return std::nullopt;
  switch (static_cast<int>(*u)) {
    case 45:
      return *d * 1000;
    case 44:
      return *d * 12;
    case 47:
    case 49:
      return *d;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool CommandLayout::isWarning(int code) const {
  const auto it = responseCodes.find(code);
  return it != responseCodes.end() && (it->second == 1 || it->second == 2);
}

// The component over a private reference host.
struct Description::Engine {
  refhost::Host host;
  std::unique_ptr<host::IDDDataModel> model{QVR_CreateDDDataModel(&host.factory())};

  Engine() {
    Recorder::Pause pause(host.recorder);
    host.initAll(*model);
  }

  // Values the rules read: the device's own, and the host-side ones a host
  // connected to this device would hold.
  void present(const Values& current) {
    for (const auto& [name, value] : current) host.setValue(name, value);
    host.setValue("IsOnline", std::int64_t{1});
    if (auto special = maxDistanceInSmallUnits(current)) host.setValue("parAbsMaxMessDist_special", *special);
  }

  // A fresh object each time, so that nothing of an earlier computation
  // (entries, handling) stays behind.
  host::Ptr<refhost::RefVariable> variable(const std::string& name) {
    Recorder::Pause pause(host.recorder);
    auto var = std::make_shared<refhost::RefVariable>(host, host.recorder);
    auto ref = std::make_shared<refhost::RefItemRef>(host.recorder);
    ref->Init(name, host::ItemKind::Variable);
    var->ItemRef(ref);
    var->computed = true;
    host::Ptr<host::IDDVariable> obj = var;
    model->ComputeVarAttrs(host.kernel(), host.componentModel(), name, obj);
    return var;
  }

  std::map<int, std::string> elements(const std::string& array) {
    Recorder::Pause pause(host.recorder);
    auto obj = host.itemArray(array);
    if (!obj) throw std::logic_error("the description has no item array " + array);
    host.ensureComputed(obj);
    std::map<int, std::string> out;
    if (obj->elements)
      for (const auto& element : obj->elements->elements) out[element->index] = element->item;
    return out;
  }

  std::vector<std::string> declared(host::ItemKind kind) {
    std::vector<std::string> names;
    for (const auto& item : host.items())
      if (auto ref = item->ItemRef(); ref && ref->Kind() == kind) names.push_back(ref->Name());
    return names;
  }

  CommandLayout command(const std::string& name) {
    Recorder::Pause pause(host.recorder);
    auto obj = std::make_shared<refhost::RefCommand>(host.recorder);
    host::Ptr<host::IDDCommand> handle = obj;
    model->ComputeCmdAttrs(host.kernel(), host.componentModel(), name, handle);
    CommandLayout layout;
    layout.name = name;
    layout.number = obj->number.value_or(-1);
    layout.operation = static_cast<Operation>(obj->operation.value_or(0));
    for (const auto& t : obj->transactions->transactions) {
      Transaction& transaction = layout.transactions[t->number.value_or(0)];
      transaction.request = items(t->request);
      transaction.reply = items(t->reply);
      // Every reply opens with the two status bytes; the device sends them
      // for every command alike.
      auto& reply = transaction.reply;
      for (const char* status : {"response_code", "device_status"})
        if (!reply.empty() && reply.front().variable == status) reply.erase(reply.begin());
    }
    if (obj->responseCodes)
      for (const auto& code : obj->responseCodes->codes)
        layout.responseCodes[code->code.value_or(0)] = code->type.value_or(0);
    return layout;
  }

  static std::vector<DataItem> items(const host::Ptr<refhost::RefDataItemList>& list) {
    std::vector<DataItem> out;
    if (!list) return out;
    for (const auto& item : list->items) {
      DataItem d;
      if (item->kind.value_or(1) == 0) {
        d.constant = static_cast<std::uint8_t>(item->constant.value_or(0));
      } else if (item->itemRef && item->itemRef->kind == host::ItemKind::Variable) {
        d.variable = item->itemRef->name;
      }
      d.mask = static_cast<std::uint8_t>(item->mask.value_or(0));
      d.isIndex = item->isIndex.value_or(false);
      out.push_back(std::move(d));
    }
    return out;
  }

  // Every menu entry that shows a variable, in menu and entry order, with
  // whether it carries the read-only qualifier. The entries present do not
  // depend on the operation mode, so two calls line up entry by entry.
  std::vector<std::pair<std::string, bool>> menuEntries(std::int64_t operationMode) {
    Recorder::Pause pause(host.recorder);
    host.setValue("parOperationMode", operationMode);
    host.setValue("parOperationCode", std::int64_t{0});
    host.setValue("PrintActivate", std::int64_t{0});
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& name : declared(host::ItemKind::Menu)) {
      auto menu = std::make_shared<refhost::RefMenu>(host.recorder);
      host::Ptr<host::IDDMenu> handle = menu;
      model->ComputeMenuAttrs(host.kernel(), host.componentModel(), name, handle);
      if (!menu->items) continue;
      for (const auto& entry : menu->items->items) {
        if (!entry->itemRef || entry->itemRef->kind != host::ItemKind::Variable) continue;
        const auto q = entry->qualifiers.find(kReadOnlyQualifier);
        out.emplace_back(entry->itemRef->name, q != entry->qualifiers.end() && q->second);
      }
    }
    return out;
  }
};

Description::Description() : engine_(std::make_unique<Engine>()) {
  Engine& e = *engine_;
  // The table index variables pick elements while the commands are
  // described; give them values that have one.
  e.host.setValue("Lin2index", std::int64_t{212});

  parameters_ = e.elements(kParameterArray);
  for (const auto& [index, name] : parameters_) indexOf_[name] = index;
  units_ = e.elements(kUnitArray);
  formatTable_ = e.elements(kFormatArray);
  const auto levels = e.elements(kTableLevelArray);
  const auto volumes = e.elements(kTableVolumeArray);
  for (const auto& [index, level] : levels) {
    const auto volume = volumes.find(index);
    if (volume == volumes.end()) throw std::logic_error("table line without a volume: " + std::to_string(index));
    if (parameters_.count(index))
      throw std::logic_error("table line index is also a parameter: " + std::to_string(index));
    tableLines_[index] = {level, volume->second};
  }

  std::set<std::string> carried;
  for (const auto& name : e.declared(host::ItemKind::Command)) {
    CommandLayout layout = e.command(name);
    for (const auto& [number, transaction] : layout.transactions)
      for (const auto* list : {&transaction.request, &transaction.reply})
        for (const auto& item : *list)
          if (!item.variable.empty() && !item.isIndex) carried.insert(item.variable);
    commands_[layout.number] = std::move(layout);
  }
  for (const auto& [index, name] : parameters_) carried.insert(name);
  for (const auto& [index, line] : tableLines_) carried.insert({line.level, line.volume});
  for (const auto& [index, name] : formatTable_) carried.insert(name);
  // The elements the indexed transactions happened to name while they were
  // described are parameters or table lines already; the fixed-index forms
  // name host-side copies the device does not carry.
  for (const auto& name : {"parOperationMode_DIAGNOSTIC", "parOperationCode_DIAGNOSTIC"}) carried.erase(name);

  for (const auto& name : carried) {
    auto var = e.variable(name);
    WireType type;
    type.code = var->type->typeCode.value_or(type_code::kFloat);
    type.size = var->type->size.value_or(0);
    variables_[name] = type;
  }

  const auto standard = e.menuEntries(0);
  const auto protection = e.menuEntries(1);
  if (standard.size() != protection.size()) throw std::logic_error("menus differ in their entries by operation mode");
  for (std::size_t i = 0; i < standard.size(); ++i)
    if (protection[i].second && !standard[i].second) whgLocked_.insert(protection[i].first);
}

Description::~Description() = default;

const WireType* Description::wireType(const std::string& name) const {
  const auto it = variables_.find(name);
  return it == variables_.end() ? nullptr : &it->second;
}

std::optional<int> Description::indexOf(const std::string& name) const {
  const auto it = indexOf_.find(name);
  if (it == indexOf_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Description::unitVariableOf(int index) const {
  const auto it = units_.find(index);
  if (it == units_.end()) return std::nullopt;
  return it->second;
}

const CommandLayout* Description::command(int number) const {
  const auto it = commands_.find(number);
  return it == commands_.end() ? nullptr : &it->second;
}

WriteRules Description::rules(const std::string& name, const Values& current) const {
  std::lock_guard<std::mutex> lock(engineMutex_);
  engine_->present(current);
  const auto var = engine_->variable(name);
  WriteRules rules;
  if (var->handling[kWriteFlag]) rules.writable = *var->handling[kWriteFlag];
  const auto& type = *var->type;
  if (const auto min = type.minValue.find(0); min != type.minValue.end()) rules.min = min->second;
  if (const auto max = type.maxValue.find(0); max != type.maxValue.end()) rules.max = max->second;
  if (type.typeCode.value_or(-1) == type_code::kEnumerated) {
    rules.enumerated = true;
    for (const auto& [value, entry] : type.enumEntries) rules.entries.push_back(value);
  }
  return rules;
}

std::string Description::constantUnit(const std::string& name, const Values& current) const {
  std::lock_guard<std::mutex> lock(engineMutex_);
  engine_->present(current);
  return engine_->variable(name)->constantUnit.value_or("");
}

}  // namespace qvr::simulator
