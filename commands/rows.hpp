// The command catalogue's row format. A command row holds the command's
// number, operation and transactions; each transaction lists its request and
// reply data items in wire order (first byte first). Response codes live in
// their own table (response_codes.hpp), keyed by command number.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvr::commands {

// The OPERATION attribute of a command.
enum class Operation : std::int32_t { Read = 0, Write = 1, Command = 2 };

// Where a resolved reference stands in the description sources. An
// unresolvable reference is reported at its site; a member reference may
// also have to name a variable.
struct Site {
  std::string_view source{};
  std::int32_t line = 0;
  std::int32_t column = 0;
  bool mustBeVariable = false;
};

// One data item of a request or reply.
struct DataItemRow {
  enum class Form : std::uint8_t {
    Constant,  // a fixed value on the wire
    Variable,  // a plain variable
    Member,    // member `member` of element `element` of item array `array`
    Element,   // the element of item array `array` selected by the current value of `variable`
  };
  Form form = Form::Variable;
  std::int16_t constant = 0;
  std::string_view variable{};
  std::string_view array{};
  std::int32_t element = 0;
  std::string_view member{};
  std::int32_t mask = 0;   // 0: the whole variable; else its bits of a shared byte
  bool indexItem = false;  // carries the INFO and INDEX qualifiers
  Site site{};
};

constexpr DataItemRow constant(std::int16_t value) { return {.form = DataItemRow::Form::Constant, .constant = value}; }
constexpr DataItemRow variable(std::string_view name) { return {.variable = name}; }
constexpr DataItemRow masked(std::string_view name, std::int32_t mask) { return {.variable = name, .mask = mask}; }
// The index variable of a request whose other items are elements selected
// by it.
constexpr DataItemRow indexVariable(std::string_view name) { return {.variable = name, .indexItem = true}; }
constexpr DataItemRow member(std::string_view array, std::int32_t element, std::string_view name, Site site) {
  return {.form = DataItemRow::Form::Member, .array = array, .element = element, .member = name, .site = site};
}
constexpr DataItemRow element(std::string_view array, std::string_view index, Site site) {
  return {.form = DataItemRow::Form::Element, .variable = index, .array = array, .site = site};
}

struct TransactionRow {
  std::int32_t number = 0;
  std::vector<DataItemRow> request;
  std::vector<DataItemRow> reply;
};

struct CommandRow {
  std::string_view name;
  std::int32_t number = 0;
  Operation operation = Operation::Read;
  std::vector<TransactionRow> transactions;  // ascending transaction number
};

// The 26 commands in declaration order.
const std::vector<CommandRow>& catalogue();

}  // namespace qvr::commands
