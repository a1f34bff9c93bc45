// What the simulator knows about the transmitter, learned at start-up from
// the device description itself: the component runs over a private
// reference host, and the simulator reads back the types, ranges, write
// flags, enumerations, command layouts, response codes and menu qualifiers
// that the component writes. The reference host is only a scratch pad for
// these computations; the device's own values live in the store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "simulator/wire.hpp"

namespace qvr::simulator {

// Current values by variable name.
using Values = std::map<std::string, host::Value>;

// Operation of a command, as the description declares it.
enum class Operation { Read = 0, Write = 1, Command = 2 };

// One data item of a transaction, in wire order.
struct DataItem {
  std::optional<std::uint8_t> constant;  // a constant byte, or
  std::string variable;                  // the variable ("" when unresolved)
  std::uint8_t mask = 0;                 // bits of a shared byte; 0: the whole variable
  bool isIndex = false;
};

// The reply items leave out the two status bytes that open every reply.
struct Transaction {
  std::vector<DataItem> request, reply;
};

struct CommandLayout {
  int number = 0;
  std::string name;
  Operation operation = Operation::Read;
  std::map<int, Transaction> transactions;  // by transaction number
  std::map<int, int> responseCodes;         // code -> response code type
  const Transaction& first() const { return transactions.begin()->second; }
  bool lists(int code) const { return responseCodes.count(code) != 0; }
  // Types 1 and 2 (misc and data-entry warnings) let a command complete.
  bool isWarning(int code) const;
};

// What the description says about writing one variable now.
struct WriteRules {
  bool writable = true;  // a variable without handling is the host's to write
  std::optional<double> min, max;
  bool enumerated = false;
  std::vector<std::int64_t> entries;  // enumerated types: the values offered
};

class Description {
 public:
  Description();
  ~Description();
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  // Every variable the device carries in a command, with its wire type.
  const std::map<std::string, WireType>& variables() const { return variables_; }
  const WireType* wireType(const std::string& name) const;

  // Device parameter index -> variable (item array variable_array_val).
  const std::map<int, std::string>& parameters() const { return parameters_; }
  std::optional<int> indexOf(const std::string& name) const;
  // Unit variable of a parameter index (item array variable_array_unit).
  std::optional<std::string> unitVariableOf(int index) const;

  // Table line index (212..243) -> level and volume variables.
  struct TableLine {
    std::string level, volume;
  };
  const std::map<int, TableLine>& tableLines() const { return tableLines_; }

  // Display format table index -> variable (item array format_table).
  const std::map<int, std::string>& formatTable() const { return formatTable_; }

  const CommandLayout* command(int number) const;
  const std::map<int, CommandLayout>& commands() const { return commands_; }

  // Read-only in overspill protection mode: a menu entry of the variable
  // is read-only when parOperationMode is 1 and not otherwise.
  bool whgLocked(const std::string& name) const { return whgLocked_.count(name) != 0; }
  const std::set<std::string>& whgLockedVariables() const { return whgLocked_; }

  // The variable's write flag, bounds and entries under the given values.
  // Both evaluations run the component; they may be called from several
  // threads.
  WriteRules rules(const std::string& name, const Values& current) const;
  // The variable's constant unit under the given values ("" when none).
  std::string constantUnit(const std::string& name, const Values& current) const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
  mutable std::mutex engineMutex_;
  std::map<std::string, WireType> variables_;
  std::map<int, std::string> parameters_;
  std::map<std::string, int> indexOf_;
  std::map<int, std::string> units_;
  std::map<int, TableLine> tableLines_;
  std::map<int, std::string> formatTable_;
  std::map<int, CommandLayout> commands_;
  std::set<std::string> whgLocked_;
};

}  // namespace qvr::simulator
