// Resolution of the references of command data items, each time a command
// is computed: plain variables, members of an array element, and elements
// selected by the current value of an index variable. A reference that does
// not resolve is reported through the component model's error log and gives
// no reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/rows.hpp"
#include "host/component.hpp"

namespace qvr::commands {

inline constexpr std::string_view kEvaluatesToNothing = "reference evaluates to Nothing";
inline constexpr std::string_view kMustBeVariable = "reference must evaluate to variable";

// "source:llll,ccc: text" with the line right-aligned in four characters and
// the column in three.
std::string siteMessage(const Site& site, std::string_view text);

// The element index a current value stands for: an integer within 32 bits,
// or a finite, integral real within that range. Anything else (no value,
// text, fractions, infinities, NaN, out of range) selects no element.
std::optional<std::int32_t> elementIndex(const host::Value& value);

class References {
 public:
  References(host::IKernel& kernel, host::IComponentModel& model, host::IHostObjectFactory& factory)
      : kernel_(kernel), model_(model), factory_(factory) {}

  // The reference of a Variable, Member or Element row, or nothing.
  host::Ptr<host::IDDItemRef> resolve(const DataItemRow& row);

 private:
  host::Ptr<host::IDDItemRef> named(std::string_view name, host::ItemKind kind);
  host::Ptr<host::IDDItemRef> memberOfElement(const DataItemRow& row);
  host::Ptr<host::IDDItemRef> elementByIndex(const DataItemRow& row);
  void report(const Site& site, std::string_view text);

  host::IKernel& kernel_;
  host::IComponentModel& model_;
  host::IHostObjectFactory& factory_;
};

}  // namespace qvr::commands
