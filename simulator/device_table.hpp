// The transmitter's own table: what its firmware stores, accepts and
// refuses. Every variable it carries is one row (wire type, parameter
// index, write access, bounds, unit, the enumeration values it takes, the
// overspill-protection lock); every command is one row (request and reply
// items, response codes). The rows are the device's, written down as data
// of the simulator: nothing here is read from the device description. Rules
// that follow the device's current values are small functions of its
// stored values (device_rules.hpp). DeviceTable is the one engine that
// reads the rows.
//
// The description must agree with this table; the test
// simulator_device_table_test compares them under several device states.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/wire.hpp"

namespace qvr::simulator {

// Current values by variable name.
using Values = std::map<std::string, host::Value>;

// The device's access codes: written into parOperationCode, each unlocks
// its level and the levels below it. The factory's codes.
struct AccessCodes {
  std::int64_t user = 517;
  std::int64_t service = 729;
  std::int64_t debug = 864;
};

// What the device's rules read: its stored values and its access codes.
struct DeviceState {
  const Values& values;
  const AccessCodes& codes;

  // The stored value as a number; 0 for a text or a value not stored.
  double number(std::string_view name) const;
  bool is(std::string_view name, double value) const { return number(name) == value; }
};

using Condition = bool (*)(const DeviceState&);
using NumberRule = double (*)(const DeviceState&);

// Who may write a variable: nobody, anybody, or whoever has unlocked the
// level with its code (or a higher one).
enum class Access : std::uint8_t { ReadOnly, Open, User, Service, Debug };

// A bound of a number.
struct Limit {
  enum class Kind : std::uint8_t {
    None,
    Constant,        // value as is
    MmOrInch,        // value in mm; in inches while the distance unit is imperial
    InDistanceUnit,  // value in mm, in the distance unit
    InCustomerUnit,  // value in mm, in the customer unit when it is a length (else as is)
    Stored,          // the stored value of another variable
    NegatedStored,   // its negative
    Rule,
  };
  Kind kind = Kind::None;
  double value = 0;
  std::string_view variable{};
  NumberRule rule = nullptr;
};
constexpr Limit at(double v) { return {Limit::Kind::Constant, v}; }
constexpr Limit mmOrInch(double mm) { return {Limit::Kind::MmOrInch, mm}; }
constexpr Limit inDistanceUnit(double mm) { return {Limit::Kind::InDistanceUnit, mm}; }
constexpr Limit inCustomerUnit(double mm) { return {Limit::Kind::InCustomerUnit, mm}; }
constexpr Limit stored(std::string_view name) { return {Limit::Kind::Stored, 0, name}; }
constexpr Limit negatedStored(std::string_view name) { return {Limit::Kind::NegatedStored, 0, name}; }
constexpr Limit byRule(NumberRule rule) { return {Limit::Kind::Rule, 0, {}, rule}; }

// The unit the device shows a value in, when it is fixed by the value.
struct Unit {
  enum class Kind : std::uint8_t { None, Text, MmOrInch, MmOrInchPerSecond };
  Kind kind = Kind::None;
  const char* text = "";
};
constexpr Unit unit(const char* text) { return {Unit::Kind::Text, text}; }
inline constexpr Unit kMmOrInch{Unit::Kind::MmOrInch};
inline constexpr Unit kMmOrInchPerSecond{Unit::Kind::MmOrInchPerSecond};

// Wire types. The type codes are HART's, the same numbers the description
// gives its variables (simulator/wire.hpp): shared on purpose, as the bytes
// on the wire are.
inline constexpr WireType kFloat{type_code::kFloat, 0};
inline constexpr WireType kDate{type_code::kDate, 3};
constexpr WireType signedOf(int bytes) { return {type_code::kInteger, bytes}; }
constexpr WireType unsignedOf(int bytes) { return {type_code::kUnsigned, bytes}; }
constexpr WireType enumeratedOf(int bytes) { return {type_code::kEnumerated, bytes}; }
constexpr WireType bitsOf(int bytes) { return {type_code::kBitEnumerated, bytes}; }
constexpr WireType indexOf(int bytes) { return {type_code::kIndex, bytes}; }
constexpr WireType text(int characters) { return {type_code::kPackedAscii, characters}; }

inline constexpr int kNoIndex = -1;

// One variable the device carries.
struct VariableRow {
  std::string_view name;
  int index = kNoIndex;             // device parameter index (commands 174/175)
  std::string_view unitVariable{};  // the parameter's unit is this variable's value
  WireType type{};
  Access access = Access::ReadOnly;
  Condition when = nullptr;  // a further condition of writing
  Limit min{}, max{};        // numbers only
  Unit unit{};
  std::span<const std::int64_t> entries{};  // enumerations: the values taken
  bool lockedInWhg = false;                 // read-only in overspill protection mode
};

// The table lines: 32 lines of a level and a volume, at consecutive
// indices. Their names are the family and the line's number from 0.
struct TableLineFamily {
  int firstIndex;
  int lines;
  VariableRow level, volume;  // name: the family
};

// Operation of a command.
enum class Operation { Read = 0, Write = 1, Command = 2 };

// Response code types; 1 and 2 (warnings) let a command complete.
enum class ResponseType : int {
  Success = 0,
  MiscWarning = 1,
  DataEntryWarning = 2,
  DataEntryError = 3,
  ModeError = 4,
  ProcessError = 5,
  MiscError = 6,
};

// One data item of a transaction, in wire order.
struct DataItem {
  enum class Selected : std::uint8_t { None, Parameter, TableLevel, TableVolume };
  std::optional<std::uint8_t> constant{};  // a constant byte, or
  std::string variable{};                  // the variable; empty for a selected item
  std::uint8_t mask = 0;                   // bits of a shared byte; 0: the whole variable
  bool isIndex = false;                    // the index that selects the selected items
  Selected selected = Selected::None;      // what the index (or the constant bytes before) selects
};

// The reply items leave out the two status bytes that open every reply.
struct Transaction {
  std::vector<DataItem> request, reply;
};

struct ResponseCodeRow {
  int code;
  ResponseType type;
};

struct CommandLayout {
  int number = 0;
  std::string name;
  Operation operation = Operation::Read;
  std::map<int, Transaction> transactions{};  // by transaction number
  std::map<int, ResponseType> responseCodes{};
  const Transaction& first() const { return transactions.begin()->second; }
  bool lists(int code) const { return responseCodes.count(code) != 0; }
  bool isWarning(int code) const;
};

// What the device does with a write of one variable now.
struct WriteRules {
  bool writable = false;
  std::optional<double> min, max;
  bool enumerated = false;
  std::vector<std::int64_t> entries;  // enumerated types: the values taken
};

// The rows (device_variables.cpp, device_commands.cpp).
std::span<const VariableRow> variableRows();
const TableLineFamily& tableLineFamily();
std::vector<CommandLayout> commandLayouts();
// Display format table (command 142): index -> variable.
std::map<int, std::string> formatTableRows();

class DeviceTable {
 public:
  DeviceTable();

  // Every variable the device carries, with its wire type.
  const std::map<std::string, WireType>& variables() const { return variables_; }
  const WireType* wireType(const std::string& name) const;

  // Device parameter index -> variable.
  const std::map<int, std::string>& parameters() const { return parameters_; }
  std::optional<int> indexOf(const std::string& name) const;
  // The variable whose value is the unit of a parameter, if any.
  std::optional<std::string> unitVariableOf(int index) const;

  // Table line index -> level and volume variables.
  struct TableLine {
    std::string level, volume;
  };
  const std::map<int, TableLine>& tableLines() const { return tableLines_; }

  const std::map<int, std::string>& formatTable() const { return formatTable_; }

  const CommandLayout* command(int number) const;
  const std::map<int, CommandLayout>& commands() const { return commands_; }

  // Read-only while parOperationMode is 1 (overspill protection).
  bool whgLocked(const std::string& name) const;

  // The variable's write access, bounds and entries in the device's state.
  WriteRules rules(const std::string& name, const DeviceState& state) const;
  // The unit the value is shown in ("" when the row gives none).
  std::string constantUnit(const std::string& name, const DeviceState& state) const;

 private:
  const VariableRow& row(const std::string& name) const;

  std::map<std::string, VariableRow> rows_;  // by name (the table lines' rows by their own)
  std::map<std::string, WireType> variables_;
  std::map<int, std::string> parameters_;
  std::map<std::string, int> indexOf_;
  std::map<int, TableLine> tableLines_;
  std::map<int, std::string> formatTable_;
  std::map<int, CommandLayout> commands_;
};

}  // namespace qvr::simulator
