// Reading and writing one variable as a host does: a device parameter
// through its index in variable_array_val (variable_array_index set,
// command 174 or 175 transaction 1), any other variable through the first
// read (write) command whose transaction carries it. And what a host must
// know from the device before it shows or checks a variable: the device
// variables the component's rules for it read.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codec/client.hpp"
#include "hart/transport.hpp"
#include "refhost/host.hpp"

namespace qvr::session {

struct VariableTransfer {
  std::string variable;
  std::string command;  // the command's name
  std::int32_t number = 0;
  std::int32_t transaction = 0;
  std::optional<std::int32_t> index;  // a device parameter's index
  codec::ExchangeResult result;       // the reply's values are the host's
  // Where the variables sit in request and reply.
  std::vector<refhost::FrameField> requestFields, replyFields;
  // A write: the reads made first (the command's other values, from the
  // device) and after a failure (the device's value of the variable).
  std::vector<VariableTransfer> readFirst, readBack;

  bool succeeded() const { return result.succeeded(); }
  std::string failure() const { return result.failure(); }
};

// Enumeration entries of an earlier computation stay in the host's type
// object; a host clears them so that the entries are those of now.
void clearEntries(refhost::RefVariable& var);

// The variable's attributes as the component computes them now, quietly
// (nothing recorded, enumeration entries of earlier computations dropped);
// null for a name the host does not know.
host::Ptr<refhost::RefVariable> computedVariable(refhost::Host& host, const std::string& name);

// The index of a device parameter in variable_array_val, if it is one.
std::optional<std::int32_t> parameterIndex(refhost::Host& host, const std::string& variable);

// The command (name, transaction) that reads (write false) or writes the
// variable, if any.
std::optional<std::pair<std::string, std::int32_t>> carrier(refhost::Host& host, const std::string& variable,
                                                            bool write);

// The variable's value is the device's: some command reads it.
bool onDevice(refhost::Host& host, const std::string& variable);

// Throws std::invalid_argument when no command carries the variable.
VariableTransfer readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable);

struct WriteOptions {
  // Variables whose host values are to be written as they are (the data
  // set of a download); the variable written always is.
  std::set<std::string> asked;
  // After a write that did not succeed, read the device's value back.
  bool readBackOnFailure = true;
};

// Writes the variable through its command. A command that carries other
// values too sends the device's own values for those not asked to change:
// read from the device first where the host has none from it in this
// session; the write is not sent when such a read fails. After a write
// that succeeded, the variables the refresh relations name for it are the
// device's to give again (stale). Throws std::invalid_argument when no
// command writes the variable.
VariableTransfer writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                               const WriteOptions& options = {});

// A unit relation as the component computes it now: the variable whose
// value is the unit, and the variables shown in that unit.
struct UnitRelation {
  std::string unitVariable;
  std::vector<std::string> items;
};
// Every unit relation that names a unit variable, computed quietly, in the
// relation list's order.
std::vector<UnitRelation> unitRelations(refhost::Host& host);

// The order in which values go to the device: the unit variables of the
// unit relations first, so that the device takes the other values in the
// units they come with; otherwise as given. A download and a page's edits
// written together both use it.
std::vector<std::string> writeOrder(refhost::Host& host, const std::vector<std::string>& names);

// The unit the variable's value is shown in, in `lang`: its constant unit,
// else the text of the value of the unit variable of the unit relation
// that names it; empty when it has none (or a unit code the unit
// variable's enumeration does not name).
std::string unitText(refhost::Host& host, const refhost::RefVariable& var, const std::string& lang);

// The variables the refresh relations read again after `trigger` changed,
// each once, in the relations' order.
std::vector<std::string> refreshedBy(refhost::Host& host, const std::string& trigger);

// The variables the component's rules for `variable` read now (its
// attributes and its validity), the variable itself left out.
std::set<std::string> dependencies(refhost::Host& host, const std::string& variable);

// Reads from the device every dependency of `variable` that is the
// device's and that the host has not had from it in this session. `tried`
// holds names not to try again (no command carries them, or the device
// refused them); it grows. Stops at a lost connection.
std::vector<VariableTransfer> readDependencies(refhost::Host& host, hart::Transport& transport,
                                               const std::string& variable, std::set<std::string>& tried);

// Reads from the device, as readDependencies does, the unit variable of the
// unit relation that names `variable`: a host shows no value without its
// unit.
std::vector<VariableTransfer> readUnit(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                                       std::set<std::string>& tried);

}  // namespace qvr::session
