#include "variables/reads.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "host/required.hpp"

namespace qvr::variables {

using host::required;

host::Ptr<host::IDDItemRef> Reads::ref(std::string_view name, host::ItemKind kind) {
  auto r = required(factory_.NewItemRef(), "NewItemRef", name);
  r->Init(std::string(name), kind);
  return r;
}

host::Ptr<host::IDDVariable> Reads::variable(std::string_view name) {
  return required(kernel_.GetVariable(ref(name, host::ItemKind::Variable)), "GetVariable", name);
}

std::optional<double> Reads::number(std::string_view name) {
  const host::Value v = variable(name)->Value();
  return std::visit(
      [](const auto& x) -> std::optional<double> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return 0.0;
        else if constexpr (std::is_same_v<T, std::string>)
          return std::nullopt;
        else
          return static_cast<double>(x);
      },
      v);
}

double Reads::value(std::string_view name) { return number(name).value_or(std::numeric_limits<double>::quiet_NaN()); }

bool Reads::equals(std::string_view name, double c) {
  auto v = number(name);
  return v && *v == c;
}
bool Reads::greater(std::string_view name, double c) {
  auto v = number(name);
  return v && *v > c;
}
bool Reads::lessOrEqual(std::string_view name, double c) {
  auto v = number(name);
  return v && *v <= c;
}

bool Reads::isOneOf(std::string_view name, std::initializer_list<double> codes) {
  bool any = false;
  for (double c : codes) any = equals(name, c) || any;
  return any;
}
bool Reads::isOneOf(std::string_view name, std::span<const std::int64_t> codes) {
  bool any = false;
  for (auto c : codes) any = equals(name, static_cast<double>(c)) || any;
  return any;
}

std::string Reads::enumDescription(std::string_view name, std::int32_t value) {
  auto item = required(variable(name)->AsItem(), "AsItem", name);
  auto var = required(item->AsVariable(), "AsVariable", name);
  auto type = required(var->Type(), "Type", name);
  auto entry = required(type->EnumEntry(value), "EnumEntry", std::string(name) + "(" + std::to_string(value) + ")");
  return entry->Description();
}

host::Ptr<host::IDDItemArray> Reads::itemArray(std::string_view name) {
  return required(kernel_.GetItemArray(ref(name, host::ItemKind::ItemArray)), "GetItemArray", name);
}

}  // namespace qvr::variables
