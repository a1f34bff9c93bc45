#include "refhost/json.hpp"

#include "refhost/langtext.hpp"

namespace qvr::refhost {

using nlohmann::json;

namespace {

template <class T>
void put(json& out, const char* key, const std::optional<T>& v) {
  if (v) out[key] = *v;
}

template <std::size_t N>
json flags(const std::array<std::optional<bool>, N>& f) {
  json out = json::array();
  for (const auto& v : f) out.push_back(v ? json(*v) : json(nullptr));
  return out;
}

json indexedJson(const std::map<std::int32_t, double>& m) {
  // Bounds are written at index 0; other indexes show as an object.
  if (m.size() == 1 && m.count(0)) return m.at(0);
  json out = json::object();
  for (const auto& [i, v] : m) out[std::to_string(i)] = v;
  return out;
}

json statusJson(const RefBitEnumEntry& e) {
  if (!e.statusClass) return nullptr;
  json flagsOut = json::object();
  for (const auto& [i, v] : e.statusClass->flags) flagsOut[std::to_string(i)] = v;
  return flagsOut;
}

json outputsJson(const RefBitEnumEntry& e) {
  json out = json::array();
  if (!e.statusClass || !e.statusClass->outputs) return out;
  for (const auto& s : e.statusClass->outputs->statuses) {
    json o = json::object();
    if (s->outputKind) o["OutputKind"] = *s->outputKind;
    o["Manual"] = s->flags.count(0) ? json(s->flags.at(0)) : json(nullptr);
    o["Bad"] = s->flags.count(1) ? json(s->flags.at(1)) : json(nullptr);
    out.push_back(o);
  }
  return out;
}

json typeJson(const RefVariableType& t) {
  json out = json::object();
  put(out, "TypeCode", t.typeCode);
  put(out, "Size", t.size);
  put(out, "ScalingFactor", t.scalingFactor);
  put(out, "DisplayFormat", t.displayFormat);
  put(out, "EditFormat", t.editFormat);
  put(out, "RangeOption", t.rangeOption);
  if (!t.minValue.empty()) out["MinValue"] = indexedJson(t.minValue);
  if (!t.maxValue.empty()) out["MaxValue"] = indexedJson(t.maxValue);
  put(out, "HighestEnumValue", t.highestEnumValue);
  if (!t.enumEntries.empty()) {
    json entries = json::array();
    for (const auto& [v, e] : t.enumEntries)
      entries.push_back({{"Value", e && e->value ? json(*e->value) : json(v)},
                         {"Description", e ? json(e->description.value_or("")) : json(nullptr)},
                         {"Help", e ? json(e->help.value_or("")) : json(nullptr)}});
    out["EnumEntry"] = entries;
  }
  put(out, "HighestBitValue", t.highestBitValue);
  if (!t.bitEnumEntries.empty()) {
    json entries = json::array();
    for (const auto& [b, e] : t.bitEnumEntries) {
      if (!e) continue;
      entries.push_back({{"Value", e->value ? json(*e->value) : json(b)},
                         {"Description", e->description.value_or("")},
                         {"Help", e->help.value_or("")},
                         {"StatusClass", statusJson(*e)},
                         {"OutputClass", outputsJson(*e)}});
    }
    out["BitEnumEntry"] = entries;
  }
  if (t.indexedArrayWritten) out["IndexedArray"] = t.indexedArray;
  if (t.indexValues) out["IndexValues"] = t.indexValues->values;
  return out;
}

}  // namespace

json variableJson(const RefVariable& var) {
  json out = json::object();
  put(out, "Label", var.label);
  put(out, "Help", var.help);
  bool anyClass = false;
  for (const auto& f : var.classFlags) anyClass = anyClass || f.has_value();
  if (anyClass) out["ClassFlags"] = flags(var.classFlags);
  if (var.handling[0] || var.handling[1]) out["Handling"] = flags(var.handling);
  put(out, "ConstantUnit", var.constantUnit);
  if (var.type) {
    json type = typeJson(*var.type);
    if (!type.empty()) out["Type"] = type;
  }
  for (const char* list :
       {"PreEditActions", "PostEditActions", "PreReadActions", "PostReadActions", "PostWriteActions"}) {
    auto it = var.actions.find(list);
    if (it != var.actions.end()) out[list] = it->second;
  }
  put(out, "Valid", var.valid);
  return out;
}

namespace {

json targetJson(const std::optional<RefTarget>& t) {
  if (!t) return nullptr;
  return {{"name", t->name}, {"kind", static_cast<int>(t->kind)}};
}

json targetJson(const std::string& name, host::ItemKind kind) {
  if (name.empty()) return nullptr;
  return {{"name", name}, {"kind", static_cast<int>(kind)}};
}

json dataItemsJson(const Ptr<RefDataItemList>& list) {
  if (!list) return nullptr;
  json out = json::array();
  for (const auto& d : list->items) {
    json item = json::object();
    put(item, "Kind", d->kind);
    put(item, "Constant", d->constant);
    if (d->itemRefWritten) item["ItemRef"] = targetJson(d->itemRef);
    put(item, "Mask", d->mask);
    put(item, "IsInfo", d->isInfo);
    put(item, "IsIndex", d->isIndex);
    out.push_back(item);
  }
  return out;
}

json relationItemsJson(const Ptr<RefRelationItemList>& list) {
  if (!list) return nullptr;
  json out = json::array();
  for (const auto& t : list->items) out.push_back(targetJson(t));
  return out;
}

}  // namespace

json commandJson(const RefCommand& command) {
  json out = json::object();
  put(out, "Number", command.number);
  put(out, "Operation", command.operation);
  if (command.transactions && !command.transactions->transactions.empty()) {
    json transactions = json::array();
    for (const auto& t : command.transactions->transactions) {
      json transaction = json::object();
      put(transaction, "Number", t->number);
      if (t->request) transaction["Request"] = dataItemsJson(t->request);
      if (t->reply) transaction["Reply"] = dataItemsJson(t->reply);
      transactions.push_back(transaction);
    }
    out["Transactions"] = transactions;
  }
  if (command.responseCodes) {
    json codes = json::array();
    for (const auto& c : command.responseCodes->codes) {
      json code = json::object();
      put(code, "Code", c->code);
      put(code, "Type", c->type);
      put(code, "Description", c->description);
      put(code, "Help", c->help);
      codes.push_back(code);
    }
    out["ResponseCodes"] = codes;
  }
  return out;
}

json menuJson(const RefMenu& menu) {
  json out = json::object();
  put(out, "Label", menu.label);
  if (menu.items) {
    json items = json::array();
    for (const auto& m : menu.items->items) {
      json item = json::object();
      if (m->itemRefWritten) item["ItemRef"] = targetJson(m->itemRef);
      if (!m->qualifiers.empty()) {
        json q = json::object();
        for (const auto& [code, value] : m->qualifiers) q[std::to_string(code)] = value;
        item["Qualifier"] = q;
      }
      items.push_back(item);
    }
    out["Items"] = items;
  }
  return out;
}

json refreshRelationJson(const RefRefreshRelation& relation) {
  json out = json::object();
  if (relation.refreshed) out["RefreshedItems"] = relationItemsJson(relation.refreshed);
  if (relation.triggers) out["TriggerItems"] = relationItemsJson(relation.triggers);
  return out;
}

json unitRelationJson(const RefUnitRelation& relation) {
  json out = json::object();
  if (relation.unitVariableWritten) out["UnitVariable"] = targetJson(relation.unitVariable);
  if (relation.unitItems) out["UnitItems"] = relationItemsJson(relation.unitItems);
  return out;
}

json itemArrayJson(const RefItemArray& array) {
  json out = json::object();
  put(out, "Label", array.label);
  if (array.elements) {
    json elements = json::array();
    for (const auto& e : array.elements->elements) {
      json element = json::object();
      element["Index"] = e->index;
      element["ItemRef"] = targetJson(e->item, e->kind);
      put(element, "Description", e->description);
      put(element, "Help", e->help);
      elements.push_back(element);
    }
    out["Elements"] = elements;
  }
  return out;
}

json collectionJson(const RefCollection& collection) {
  json out = json::object();
  put(out, "Label", collection.label);
  if (collection.members) {
    json members = json::array();
    for (const auto& m : collection.members->members) {
      json member = json::object();
      member["Name"] = m->name;
      member["ItemRef"] = targetJson(m->item, m->kind);
      put(member, "Description", m->description);
      put(member, "Help", m->help);
      members.push_back(member);
    }
    out["Members"] = members;
  }
  return out;
}

void addLanguage(json& out, const std::string& lang) {
  if (out.is_array()) {
    for (auto& v : out) addLanguage(v, lang);
    return;
  }
  if (!out.is_object()) return;
  json shown = json::object();
  for (auto& [key, value] : out.items()) {
    if (value.is_string() && (key == "Label" || key == "Help" || key == "Description" || key == "ConstantUnit"))
      shown[key + "[" + lang + "]"] = chooseSegment(value.get<std::string>(), lang);
    else
      addLanguage(value, lang);
  }
  out.update(shown);
}

json itemsJson(const Host& host) {
  json items = json::array();
  for (const auto& item : host.items()) {
    auto ref = itemRefOf(item);
    items.push_back({{"name", refName(ref)}, {"kind", ref ? static_cast<int>(refKind(ref)) : -1}});
  }
  auto refs = [](const RefReferenceList& list) {
    json out = json::array();
    for (const auto& e : list.entries)
      out.push_back({{"name", e.name}, {"kind", static_cast<int>(e.kind)}, {"flag", e.flag}, {"reserved", e.reserved}});
    return out;
  };
  return {{"items", items}, {"commandList", refs(*host.commandList)}, {"relationList", refs(*host.relationList)}};
}

namespace {

// Computes one item into its declared object and shows it; the texts the
// component logged meanwhile go with it.
template <class Compute, class Show>
json dumpItem(Host& host, const std::string& name, Compute compute, Show show, bool withLog) {
  json entry = {{"name", name}};
  const std::size_t logged = host.errors.size();
  try {
    entry["attributes"] = show(compute());
  } catch (const std::exception& e) {
    entry["error"] = e.what();
  }
  if (withLog)
    entry["errorLog"] =
        std::vector<std::string>(host.errors.begin() + static_cast<std::ptrdiff_t>(logged), host.errors.end());
  return entry;
}

}  // namespace

json dumpJson(Host& host, host::IDDDataModel& model) {
  json variables = json::array(), commands = json::array(), menus = json::array(), relations = json::array(),
       arrays = json::array(), collections = json::array(), others = json::array();
  auto kernel = host.kernel();
  auto cm = host.componentModel();
  for (const auto& item : host.items()) {
    auto ref = itemRefOf(item);
    const std::string name = refName(ref);
    switch (refKind(ref)) {
      case host::ItemKind::Variable: {
        auto var = host.variable(name);
        json entry = {{"name", name}};
        try {
          var->computed = true;
          Ptr<host::IDDVariable> obj = var;
          model.ComputeVarAttrs(kernel, cm, name, obj);
          entry["attributes"] = variableJson(*var);
          entry["validity"] = model.ComputeVarValidity(kernel, cm, name, obj);
        } catch (const std::exception& e) {
          entry["error"] = e.what();
        }
        variables.push_back(entry);
        break;
      }
      case host::ItemKind::Command: {
        auto command = host.command(name);
        commands.push_back(dumpItem(
            host, name,
            [&] {
              Ptr<host::IDDCommand> obj = command;
              model.ComputeCmdAttrs(kernel, cm, name, obj);
              return command;
            },
            [](const Ptr<RefCommand>& c) { return commandJson(*c); }, true));
        break;
      }
      case host::ItemKind::Menu: {
        auto menu = host.menu(name);
        menus.push_back(dumpItem(
            host, name,
            [&] {
              Ptr<host::IDDMenu> obj = menu;
              model.ComputeMenuAttrs(kernel, cm, name, obj);
              return menu;
            },
            [](const Ptr<RefMenu>& m) { return menuJson(*m); }, true));
        break;
      }
      case host::ItemKind::RefreshRelation: {
        auto relation = host.refreshRelation(name);
        relations.push_back(dumpItem(
            host, name,
            [&] {
              Ptr<host::IDDRefreshRelation> obj = relation;
              model.ComputeRefreshSpecifier(kernel, cm, name, obj);
              return relation;
            },
            [](const Ptr<RefRefreshRelation>& r) { return refreshRelationJson(*r); }, false));
        relations.back()["kind"] = static_cast<int>(host::ItemKind::RefreshRelation);
        break;
      }
      case host::ItemKind::UnitRelation: {
        auto relation = host.unitRelation(name);
        relations.push_back(dumpItem(
            host, name,
            [&] {
              Ptr<host::IDDUnitRelation> obj = relation;
              model.ComputeUnitSpecifier(kernel, cm, name, obj);
              return relation;
            },
            [](const Ptr<RefUnitRelation>& r) { return unitRelationJson(*r); }, false));
        relations.back()["kind"] = static_cast<int>(host::ItemKind::UnitRelation);
        break;
      }
      case host::ItemKind::ItemArray: {
        auto array = host.itemArray(name);
        arrays.push_back(dumpItem(
            host, name,
            [&] {
              array->computed = true;
              Ptr<host::IDDItemArray> obj = array;
              model.ComputeArrayAttrs(kernel, cm, name, obj);
              return array;
            },
            [](const Ptr<RefItemArray>& a) { return itemArrayJson(*a); }, false));
        break;
      }
      case host::ItemKind::Collection: {
        auto collection = host.collection(name);
        collections.push_back(dumpItem(
            host, name,
            [&] {
              collection->computed = true;
              Ptr<host::IDDCollection> obj = collection;
              model.ComputeCollectionAttrs(kernel, cm, name, obj);
              return collection;
            },
            [](const Ptr<RefCollection>& c) { return collectionJson(*c); }, false));
        break;
      }
      default:
        others.push_back({{"name", name}, {"kind", static_cast<int>(refKind(ref))}});
        break;
    }
  }
  return {{"variables", variables}, {"commands", commands},       {"menus", menus},      {"relations", relations},
          {"arrays", arrays},       {"collections", collections}, {"otherItems", others}};
}

}  // namespace qvr::refhost
