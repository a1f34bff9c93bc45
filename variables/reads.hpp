// Reading current values of other variables for a rule. Every call is one
// read through the kernel (a new item reference, GetVariable, Value): a rule
// that mentions a variable three times calls three times. Nothing is cached.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/object_factory.hpp"
#include "support/settings.hpp"

namespace qvr::variables {

class Reads {
 public:
  Reads(host::IKernel& kernel, host::IHostObjectFactory& factory) : kernel_(kernel), factory_(factory) {}

  // The variable's object; a missing one ends the call with a host error.
  host::Ptr<host::IDDVariable> variable(std::string_view name);
  // One read. A value that is not a number gives nullopt (an unset value
  // counts as 0).
  std::optional<double> number(std::string_view name);
  // One read; NaN when the value is not a number.
  double value(std::string_view name);

  // Comparisons: one read each; a value that is not a number never matches.
  bool equals(std::string_view name, double c);
  bool greater(std::string_view name, double c);
  bool lessOrEqual(std::string_view name, double c);
  // Equal to any of the codes: one read per code, all of them read.
  bool isOneOf(std::string_view name, std::initializer_list<double> codes);
  bool isOneOf(std::string_view name, std::span<const std::int64_t> codes);

  // Description of another variable's enumeration entry.
  std::string enumDescription(std::string_view variable, std::int32_t value);
  // An item array looked up by name (item kind 8).
  host::Ptr<host::IDDItemArray> itemArray(std::string_view name);

  // A snapshot: kept by the caller for as long as it reads from it.
  std::shared_ptr<const support::AccessCodes> codes() const { return support::accessCodes(); }
  host::IHostObjectFactory& factory() { return factory_; }

 private:
  host::Ptr<host::IDDItemRef> ref(std::string_view name, host::ItemKind kind);
  host::IKernel& kernel_;
  host::IHostObjectFactory& factory_;
};

}  // namespace qvr::variables
