#include "variables/engine.hpp"

#include <algorithm>

#include "host/required.hpp"

namespace qvr::variables {

namespace {

using host::Ptr;

constexpr int kClassFlagCount = 13;
constexpr int kWriteFlag = 0;
constexpr int kReadFlag = 1;
constexpr const char* kDefaultFormat = "%G";

using host::required;

void writeClassFlags(const VarRow& row, host::IDDVariable& var) {
  auto reset = required(var.ClassFlags(), "ClassFlags", row.name);
  for (int i = 0; i < kClassFlagCount; ++i) reset->Flag(i, false);
  if (row.classes == 0) return;
  auto flags = required(var.ClassFlags(), "ClassFlags", row.name);
  for (int i = 0; i < kClassFlagCount; ++i)
    if (row.classes & (1u << i)) flags->Flag(i, true);
}

void writeHandling(const Handling& h, host::IDDVariable& var, Reads& reads) {
  using K = Handling::Kind;
  if (h.kind == K::Untouched) return;
  var.Handling(kWriteFlag, false);
  var.Handling(kReadFlag, false);
  switch (h.kind) {
    case K::ReadOnly:
      var.Handling(kReadFlag, true);
      break;
    case K::WriteOnly:
      var.Handling(kWriteFlag, true);
      break;
    case K::ReadWrite:
      var.Handling(kReadFlag, true);
      var.Handling(kWriteFlag, true);
      break;
    case K::ReadWriteWhen:
      var.Handling(kReadFlag, true);
      if (h.write(reads)) var.Handling(kWriteFlag, true);
      break;
    case K::Untouched:
      break;
  }
}

double boundValue(const Bound& b, Reads& reads) {
  switch (b.kind) {
    case Bound::Kind::Constant:
      return b.value;
    case Bound::Kind::Converted:
      return b.convert(reads, b.value);
    case Bound::Kind::Variable:
      return reads.value(b.variable);
    case Bound::Kind::NegatedVariable:
      return -reads.value(b.variable);
    case Bound::Kind::Rule:
      return b.rule(reads);
    case Bound::Kind::None:
      break;
  }
  return 0;
}

bool isArithmetic(TypeCode c) { return c == TypeCode::Float || c == TypeCode::Integer || c == TypeCode::Unsigned; }

void writeEntries(const VarRow& row, host::IDDVariableType& type, Reads& reads) {
  std::int32_t highest = 0;
  for (const auto& e : row.type.entries) highest = std::max(highest, e.value);
  type.HighestEnumValue(highest);
  for (const auto& e : row.type.entries) {
    if (e.when && !e.when(reads)) continue;
    const std::string description =
        e.copyFrom.empty() ? std::string(e.description) : reads.enumDescription(e.copyFrom, e.value);
    auto entry = required(reads.factory().NewEnumEntry(), "NewEnumEntry", row.name);
    entry->Value(e.value);
    entry->Description(description);
    entry->Help(e.copyFrom.empty() ? e.help : "");
    type.EnumEntry(e.value, entry);
  }
}

Ptr<host::IDDStatusClass> statusClass(const BitEntryRow& b, const VarRow& row, Reads& reads) {
  auto& f = reads.factory();
  auto status = required(f.NewStatusClass(), "NewStatusClass", row.name);
  for (int i = 0; i < 16; ++i)
    if (b.statusFlags & (1u << i)) status->Flag(i, true);
  auto outputs = required(f.NewOutputClass(), "NewOutputClass", row.name);
  if (b.output != OutputFlag::None) {
    auto out = required(f.NewOutputStatus(), "NewOutputStatus", row.name);
    out->OutputKind(b.outputKind);
    out->Flag(0, b.output == OutputFlag::Manual);
    out->Flag(1, b.output == OutputFlag::Bad);
    outputs->Add(out);
  }
  status->OutputClass(outputs);
  return status;
}

void writeBits(const VarRow& row, host::IDDVariableType& type, Reads& reads) {
  std::int32_t highest = 0;
  for (const auto& b : row.type.bits) highest = std::max(highest, b.bit);
  type.HighestBitValue(highest);
  for (const auto& b : row.type.bits) {
    const bool copied = !b.copyFrom.empty();
    const std::string description = copied ? reads.enumDescription(b.copyFrom, b.bit) : std::string(b.description);
    auto entry = required(reads.factory().NewBitEnumEntry(), "NewBitEnumEntry", row.name);
    entry->Value(b.bit);
    entry->Description(description);
    entry->Help("");
    entry->ItemClass(nullptr);
    entry->Actions(nullptr);
    entry->StatusClass(copied ? nullptr : statusClass(b, row, reads));
    type.BitEnumEntry(b.bit, entry);
  }
}

void writeIndexValues(const VarRow& row, host::IDDVariableType& type, Reads& reads) {
  auto array = reads.itemArray(row.type.indexArray);
  auto item = required(array->AsItem(), "AsItem", row.type.indexArray);
  auto handle = required(item->AsItemArray(), "AsItemArray", row.type.indexArray);
  type.IndexedArray(handle);
  type.IndexValues(required(reads.factory().NewIndexValueList(), "NewIndexValueList", row.name));
  auto values = required(type.IndexValues(), "IndexValues", row.name);
  auto elements = required(handle->Elements(), "Elements", row.type.indexArray);
  const std::int32_t count = elements->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    auto element = required(elements->Item(i), "Elements.Item", row.type.indexArray);
    values->Add(static_cast<std::int16_t>(element->Index()));
  }
}

void writeType(const VarRow& row, host::IDDVariable& var, Reads& reads) {
  const TypeSpec& t = row.type;
  if (t.code == TypeCode::Float || t.code == TypeCode::Integer)
    var.Type(required(reads.factory().NewVariableType(), "NewVariableType", row.name));
  auto type = required(var.Type(), "Type", row.name);
  type->TypeCode(static_cast<std::int32_t>(t.code));
  if (t.size != 0) type->Size(t.size);
  if (isArithmetic(t.code)) {
    type->ScalingFactor(1);
    type->DisplayFormat(kDefaultFormat);
    type->EditFormat(kDefaultFormat);
    type->RangeOption(0);
    if (t.display) type->DisplayFormat(t.display);
    if (t.displayRule) type->DisplayFormat(t.displayRule(reads));
    if (t.edit) type->EditFormat(t.edit);
    if (t.min.kind != Bound::Kind::None) type->MinValue(0, boundValue(t.min, reads));
    if (t.max.kind != Bound::Kind::None) type->MaxValue(0, boundValue(t.max, reads));
  }
  if (t.code == TypeCode::Enumerated) writeEntries(row, *type, reads);
  if (t.code == TypeCode::BitEnumerated) writeBits(row, *type, reads);
  if (t.code == TypeCode::Index) writeIndexValues(row, *type, reads);
}

void writeActionList(std::span<const std::string_view> methods,
                     void (host::IDDVariable::*set)(const Ptr<host::IDDReferenceList>&), host::IDDVariable& var,
                     Reads& reads) {
  if (methods.empty()) return;
  auto list = required(reads.factory().NewReferenceList(), "NewReferenceList", "action list");
  for (auto method : methods) {
    auto ref = required(reads.factory().NewItemRef(), "NewItemRef", method);
    ref->Init(std::string(method), host::ItemKind::Method);
    list->Add(ref, 1, 0);
  }
  (var.*set)(list);
}

void writeActions(const Actions& a, host::IDDVariable& var, Reads& reads) {
  writeActionList(a.preEdit, &host::IDDVariable::PreEditActions, var, reads);
  writeActionList(a.postEdit, &host::IDDVariable::PostEditActions, var, reads);
  writeActionList(a.preRead, &host::IDDVariable::PreReadActions, var, reads);
  writeActionList(a.postRead, &host::IDDVariable::PostReadActions, var, reads);
  writeActionList(a.postWrite, &host::IDDVariable::PostWriteActions, var, reads);
}

}  // namespace

void writeValidity(const VarRow& row, host::IDDVariable& var, Reads& reads) {
  switch (row.validity.kind) {
    case Validity::Kind::NoRule:
      return;
    case Validity::Kind::Always:
      var.Valid(true);
      return;
    case Validity::Kind::Never:
      var.Valid(false);
      return;
    case Validity::Kind::When:
      var.Valid(true);
      var.Valid(row.validity.rule(reads));
      return;
  }
}

void writeAttributes(const VarRow& row, host::IDDVariable& var, Reads& reads) {
  writeValidity(row, var, reads);
  if (row.help) var.Help(row.help);
  if (row.label) var.Label(row.label);
  writeClassFlags(row, var);
  writeHandling(row.handling, var, reads);
  if (row.unit.text) var.ConstantUnit(row.unit.text);
  if (row.unit.rule) var.ConstantUnit(row.unit.rule(reads));
  writeType(row, var, reads);
  writeActions(row.actions, var, reads);
}

}  // namespace qvr::variables
