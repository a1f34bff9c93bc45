#include "commands/references.hpp"

#include <cmath>
#include <limits>

#include "host/required.hpp"

namespace qvr::commands {

namespace {

using host::ItemKind;
using host::Ptr;
using host::required;

std::string rightAligned(std::int32_t number, std::size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string elementName(std::string_view array, std::string_view index) {
  return std::string(array) + "[" + std::string(index) + "]";
}

}  // namespace

std::string siteMessage(const Site& site, std::string_view text) {
  return std::string(site.source) + ":" + rightAligned(site.line, 4) + "," + rightAligned(site.column, 3) + ": " +
         std::string(text);
}

std::optional<std::int32_t> elementIndex(const host::Value& value) {
  constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto highest = std::numeric_limits<std::int32_t>::max();
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    if (*integer < lowest || *integer > highest) return std::nullopt;
    return static_cast<std::int32_t>(*integer);
  }
  if (const auto* real = std::get_if<double>(&value)) {
    // Checked before the conversion: converting a real outside the target
    // range is undefined.
    if (!std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
    if (*real < static_cast<double>(lowest) || *real > static_cast<double>(highest)) return std::nullopt;
    return static_cast<std::int32_t>(*real);
  }
  return std::nullopt;
}

Ptr<host::IDDItemRef> References::resolve(const DataItemRow& row) {
  switch (row.form) {
    case DataItemRow::Form::Variable:
      return named(row.variable, ItemKind::Variable);
    case DataItemRow::Form::Member:
      return memberOfElement(row);
    case DataItemRow::Form::Element:
      return elementByIndex(row);
    case DataItemRow::Form::Constant:
      break;
  }
  return nullptr;
}

Ptr<host::IDDItemRef> References::named(std::string_view name, ItemKind kind) {
  auto ref = required(factory_.NewItemRef(), "NewItemRef", name);
  ref->Init(std::string(name), kind);
  return ref;
}

// A missing element is reported twice: once for the element, once more for
// the member it could not give.
Ptr<host::IDDItemRef> References::memberOfElement(const DataItemRow& row) {
  const std::string element = elementName(row.array, std::to_string(row.element));
  const std::string member = element + "." + std::string(row.member);
  auto array = required(kernel_.GetItemArray(named(row.array, ItemKind::ItemArray)), "GetItemArray", row.array);
  auto handle = required(required(array->AsItem(), "AsItem", row.array)->AsItemArray(), "AsItemArray", row.array);
  Ptr<host::IDDItem> found;
  if (auto item = kernel_.GetArrayElement(handle, row.element)) {
    auto collection = required(item->AsCollection(), "AsCollection", element);
    found = kernel_.GetCollectionMember(collection, std::string(row.member));
  } else {
    report(row.site, kEvaluatesToNothing);
  }
  if (!found) {
    report(row.site, kEvaluatesToNothing);
    return nullptr;
  }
  auto ref = required(found->ItemRef(), "ItemRef", member);
  if (row.site.mustBeVariable && ref->Kind() != ItemKind::Variable) {
    report(row.site, kMustBeVariable);
    return nullptr;
  }
  return ref;
}

// The element that belongs to the index variable's value at this moment.
Ptr<host::IDDItemRef> References::elementByIndex(const DataItemRow& row) {
  const std::string element = elementName(row.array, row.variable);
  auto array = required(kernel_.GetItemArray(named(row.array, ItemKind::ItemArray)), "GetItemArray", row.array);
  auto arrayItem = required(array->AsItem(), "AsItem", row.array);
  auto index =
      required(kernel_.GetVariable(named(row.variable, ItemKind::Variable)), "GetVariable", row.variable)->Value();
  auto handle = required(arrayItem->AsItemArray(), "AsItemArray", row.array);
  Ptr<host::IDDItem> found;
  if (const auto at = elementIndex(index)) found = kernel_.GetArrayElement(handle, *at);
  if (!found) {
    report(row.site, kEvaluatesToNothing);
    return nullptr;
  }
  auto ref = required(found->ItemRef(), "ItemRef", element);
  if (row.site.mustBeVariable && ref->Kind() != ItemKind::Variable) {
    report(row.site, kMustBeVariable);
    return nullptr;
  }
  return ref;
}

void References::report(const Site& site, std::string_view text) {
  required(model_.ErrorLog(), "ErrorLog", "the component model")->LogError(siteMessage(site, text));
}

}  // namespace qvr::commands
