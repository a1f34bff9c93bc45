/*
 * Reads and writes one variable through a command the host computes. choose takes one of two
 * paths: the index path, which sets the parameter index and uses the command numbered 174 or 175
 * found by nameOf, or the first command that carries the variable, found by carrier.
 * exchangeChosen then runs the exchange and lays out the request and reply fields. writeVariable
 * first reads from the device the other variables its request carries, then puts the asked values
 * back, and sends nothing when one of those reads fails. Every model computation runs with the
 * recorder paused, and the errors a lookup logs are dropped by cutting host.errors back to its
 * earlier size.
 */
#include "session/variables.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "session/exchange.hpp"
#include "session/link.hpp"
#include "session/values.hpp"

namespace qvr::session {

namespace {

// Command numbers of the index path, which nameOf turns into names; both use transaction 1.
constexpr std::int32_t kReadIndexParameter = 174;
constexpr std::int32_t kWriteIndexParameter = 175;
constexpr std::int32_t kIndexTransaction = 1;
constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;
// choose sets the index item to the parameter's position in the array before any command is
// computed.
constexpr const char* kParameterArray = "variable_array_val";
constexpr const char* kParameterIndex = "variable_array_index";

// The name of the first declared command with that number, found quietly.
std::string nameOf(refhost::Host& host, std::int32_t number) {
  // Computing every command may log errors; they are cut back to `logged` at the end so a lookup
  // leaves no trace. When no command has the number the name stays empty, and choose then throws.
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  std::string found;
  for (const auto& entry : host.commandList->entries) {
    auto command = codec::computeCommand(host, entry.name);
    if (command && command->number == number) {
      found = entry.name;
      break;
    }
  }
  host.errors.resize(logged);
  return found;
}

// The command is never null in a returned Chosen, because choose throws first.
struct Chosen {
  host::Ptr<refhost::RefCommand> command;
  std::string name;
  std::int32_t transaction = 0;
  std::optional<std::int32_t> index;
};

Chosen choose(refhost::Host& host, const std::string& variable, bool write) {
  Chosen c;
  // The index path wins: a variable listed in the parameter array always goes through 174 or 175,
  // even when another command carries it. The index is set before the command is computed so that
  // the computation and its request see it.
  if ((c.index = parameterIndex(host, variable))) {
    host.setValue(kParameterIndex, std::int64_t{*c.index});
    c.name = nameOf(host, write ? kWriteIndexParameter : kReadIndexParameter);
    c.transaction = kIndexTransaction;
  } else if (auto found = carrier(host, variable, write)) {
    std::tie(c.name, c.transaction) = *found;
  }
  c.command = c.name.empty() ? nullptr : codec::computeCommand(host, c.name);
  // One error covers both a missing 174/175 command and a variable that no command carries.
  if (!c.command) throw std::invalid_argument(std::string("no command ") + (write ? "writes " : "reads ") + variable);
  return c;
}

// The transfer of the variable through the chosen command, not yet made.
VariableTransfer transferOf(const std::string& variable, const Chosen& c) {
  VariableTransfer t;
  t.variable = variable;
  t.command = c.name;
  t.index = c.index;
  t.transaction = c.transaction;
  // Set to -1 when the computed command has no number.
  t.number = c.command->number.value_or(-1);
  return t;
}

VariableTransfer exchangeChosen(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                                const Chosen& c) {
  VariableTransfer t = transferOf(variable, c);
  t.result = codec::exchange(host, *c.command, t.transaction, transport);
  // The exchange itself is recorded; describing its frames is not.
  refhost::Recorder::Pause pause(host.recorder);
  t.requestFields = frameFields(host, *c.command, t.transaction, t.result.request, true);
  // Reply fields are laid out only when a reply came.
  if (t.result.reply) t.replyFields = frameFields(host, *c.command, t.transaction, *t.result.reply, false);
  return t;
}

// The variables the transaction's request carries besides `variable`.
std::vector<std::string> otherRequestValues(refhost::Host& host, const Chosen& c, const std::string& variable) {
  std::vector<std::string> others;
  try {
    const auto& t = codec::transactionOf(*c.command, c.transaction);
    if (!t.request) return others;
    refhost::Recorder::Pause pause(host.recorder);
    // Leaves out the written variable and the index item, whose values the write sets itself. A
    // name the layout lists twice appears twice, but the second is skipped once the first read
    // brings it.
    for (const auto& field : codec::layoutOf(host, *t.request, "request"))
      if (!field.variable.empty() && field.variable != variable && field.variable != kParameterIndex)
        others.push_back(field.variable);
  } catch (const std::exception&) {
    // The exchange itself reports a request it cannot build.
  }
  return others;
}

// A write that was not sent: the result says why.
VariableTransfer notSent(const std::string& variable, const Chosen& c, std::string why) {
  // Only the error is set: no request or reply went out, so there are no frame fields.
  VariableTransfer t = transferOf(variable, c);
  t.result.error = std::move(why);
  return t;
}

}  // namespace

void clearEntries(refhost::RefVariable& var) {
  // A variable without a type object has no entries to clear.
  if (!var.type) return;
  var.type->enumEntries.clear();
  var.type->bitEnumEntries.clear();
}

host::Ptr<refhost::RefVariable> computedVariable(refhost::Host& host, const std::string& name) {
  auto var = host.variable(name);
  // Without a model the variable is returned as it was, uncomputed; an unknown name stays null.
  if (!var || !host.model()) return var;
  // Cleared before computing so that the entries are only those this computation adds.
  clearEntries(*var);
  refhost::Recorder::Pause pause(host.recorder);
  var->computed = true;
  host::Ptr<host::IDDVariable> obj = var;
  host.model()->ComputeVarAttrs(host.kernel(), host.componentModel(), name, obj);
  return var;
}

std::optional<std::int32_t> parameterIndex(refhost::Host& host, const std::string& variable) {
  auto array = host.itemArray(kParameterArray);
  if (!array) return std::nullopt;
  host.ensureComputed(array);
  if (!array->elements) return std::nullopt;
  for (const auto& e : array->elements->elements)
    if (e->item == variable) return e->index;
  return std::nullopt;
}

std::optional<std::pair<std::string, std::int32_t>> carrier(refhost::Host& host, const std::string& variable,
                                                            bool write) {
  const std::int32_t operation = write ? kWriteOperation : kReadOperation;
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  std::optional<std::pair<std::string, std::int32_t>> found;
  // The first command in list order with the matching operation wins. Within it, the first
  // transaction whose request (write) or reply (read) lists the variable is chosen; its number is
  // 0 when it has none. Once `found` is set, the remaining transactions are skipped.
  for (const auto& entry : host.commandList->entries) {
    auto command = codec::computeCommand(host, entry.name);
    if (!command || command->operation != operation) continue;
    for (const auto& t : command->transactions->transactions) {
      const auto& list = write ? t->request : t->reply;
      if (!list || found) continue;
      for (const auto& item : list->items)
        if (item->itemRef && item->itemRef->name == variable) {
          found = std::make_pair(entry.name, t->number.value_or(0));
          break;
        }
    }
    if (found) break;
  }
  host.errors.resize(logged);
  return found;
}

bool onDevice(refhost::Host& host, const std::string& variable) {
  // Only a read path counts: a variable that some command writes but none reads is not the
  // device's.
  return parameterIndex(host, variable) || carrier(host, variable, false);
}

VariableTransfer readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable) {
  return exchangeChosen(host, transport, variable, choose(host, variable, false));
}

VariableTransfer writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                               const WriteOptions& options) {
  // Throws before any read when nothing writes the variable.
  const Chosen c = choose(host, variable, true);
  // The command's other values go to the device too: they must be the
  // device's own, never zeros or blanks the host made up.
  std::vector<VariableTransfer> readFirst;
  std::vector<std::string> toRead;
  for (const auto& other : otherRequestValues(host, c, variable))
    if (!options.asked.count(other) && !host.fromDevice(other)) toRead.push_back(other);
  if (!toRead.empty()) {
    // A read of the others may bring the written values too: what is asked
    // stays as asked.
    std::map<std::string, host::Value> keep = {{variable, host.value(variable)}};
    for (const auto& name : options.asked) keep.emplace(name, host.value(name));
    for (const auto& other : toRead) {
      if (host.fromDevice(other)) continue;  // the read of an earlier one brought it
      VariableTransfer read = readVariable(host, transport, other);
      // A read succeeds here only if it also leaves the variable marked as the device's. A success
      // that did not bring it is reported as "not in the reply" when the failure text is empty.
      const bool ok = read.succeeded() && host.fromDevice(other);
      const std::string why = read.failure();
      readFirst.push_back(std::move(read));
      if (!ok) {
        // The asked values are put back before returning, so a refused write leaves the host as
        // the caller set it.
        for (const auto& [name, value] : keep) host.setValue(name, value);
        VariableTransfer t = notSent(variable, c,
                                     "not sent: the device's value of " + other + ", which the command carries too, " +
                                         "could not be read first (" + (why.empty() ? "not in the reply" : why) + ")");
        t.readFirst = std::move(readFirst);
        return t;
      }
    }
    for (const auto& [name, value] : keep) host.setValue(name, value);
    // Restored values are the ones asked for, not the device's yet.
    for (const auto& [name, value] : keep) host.markStale(name);
  }
  // The index of a parameter may have been changed by the reads.
  if (c.index) host.setValue(kParameterIndex, std::int64_t{*c.index});
  VariableTransfer t = exchangeChosen(host, transport, variable, c);
  t.readFirst = std::move(readFirst);
  // After success, the variables the refresh relations name become stale. After a failure the
  // variable itself is stale, and a read-back throws invalid_argument only when no command reads
  // it.
  if (t.succeeded()) {
    host.markFromDevice(variable);
    for (const auto& stale : refreshedBy(host, variable))
      if (stale != variable) host.markStale(stale);
  } else {
    host.markStale(variable);
    if (options.readBackOnFailure) {
      try {
        t.readBack.push_back(readVariable(host, transport, variable));
      } catch (const std::invalid_argument&) {
        // Nothing reads it: the device's value stays unknown.
      }
    }
  }
  return t;
}

std::vector<UnitRelation> unitRelations(refhost::Host& host) {
  std::vector<UnitRelation> relations;
  if (!host.model()) return relations;
  refhost::Recorder::Pause pause(host.recorder);
  for (const auto& entry : host.relationList->entries) {
    // Entries of other kinds, and names the host does not know, are skipped.
    if (entry.kind != host::ItemKind::UnitRelation || !host.unitRelation(entry.name)) continue;
    // A fresh object for each computation; a relation without a unit variable is left out.
    auto relation = std::make_shared<refhost::RefUnitRelation>(host.recorder);
    host::Ptr<host::IDDUnitRelation> obj = relation;
    host.model()->ComputeUnitSpecifier(host.kernel(), host.componentModel(), entry.name, obj);
    if (!relation->unitVariable) continue;
    UnitRelation out{relation->unitVariable->name, {}};
    if (relation->unitItems)
      for (const auto& item : relation->unitItems->items)
        if (item) out.items.push_back(item->name);
    relations.push_back(std::move(out));
  }
  return relations;
}

std::vector<std::string> writeOrder(refhost::Host& host, const std::vector<std::string>& names) {
  std::set<std::string> units;
  for (const auto& relation : unitRelations(host)) units.insert(relation.unitVariable);
  std::vector<std::string> order;
  // Two stable passes, so names {A, U, B} with U a unit variable come out as U, A, B. Names
  // outside every relation keep their order, and duplicates are kept.
  for (const bool unitsFirst : {true, false})
    for (const auto& name : names)
      if (units.count(name) == (unitsFirst ? 1u : 0u)) order.push_back(name);
  return order;
}

std::string unitText(refhost::Host& host, const refhost::RefVariable& var, const std::string& lang) {
  // A constant unit wins. Otherwise only the first relation that lists the variable decides.
  if (var.constantUnit) return textIn(var.constantUnit, lang);
  const std::string name = var.name();
  for (const auto& relation : unitRelations(host)) {
    if (std::find(relation.items.begin(), relation.items.end(), name) == relation.items.end()) continue;
    // A value that is not a number counts as 0 and a fraction is truncated, so 32.7 looks up entry
    // 32 in the freshly computed enumeration of the unit variable.
    const auto unit = static_cast<std::int64_t>(numberOf(host.value(relation.unitVariable)).value_or(0));
    const auto unitVariable = computedVariable(host, relation.unitVariable);
    return unitVariable ? enumEntryText(*unitVariable, unit, lang).value_or("") : "";
  }
  return "";
}

std::vector<std::string> refreshedBy(refhost::Host& host, const std::string& trigger) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  if (!host.model()) return names;
  refhost::Recorder::Pause pause(host.recorder);
  for (const auto& entry : host.relationList->entries) {
    if (entry.kind != host::ItemKind::RefreshRelation) continue;
    // Each refresh relation is computed again; one with no triggers or no refreshed list is
    // skipped.
    auto relation = host.refreshRelation(entry.name);
    if (!relation) continue;
    host::Ptr<host::IDDRefreshRelation> obj = relation;
    host.model()->ComputeRefreshSpecifier(host.kernel(), host.componentModel(), entry.name, obj);
    if (!relation->triggers || !relation->refreshed) continue;
    bool triggered = false;
    for (const auto& t : relation->triggers->items) triggered = triggered || (t && t->name == trigger);
    if (!triggered) continue;
    for (const auto& r : relation->refreshed->items)
      if (r && seen.insert(r->name).second) names.push_back(r->name);
  }
  return names;
}

std::set<std::string> dependencies(refhost::Host& host, const std::string& variable) {
  auto var = host.variable(variable);
  if (!var || !host.model()) return {};
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  // Collects the names the model reads while computing the attributes and the validity below;
  // errors logged during the computation are dropped afterwards.
  refhost::Host::ValueReads reads(host);
  host::Ptr<host::IDDVariable> obj = var;
  host.model()->ComputeVarAttrs(host.kernel(), host.componentModel(), variable, obj);
  host.model()->ComputeVarValidity(host.kernel(), host.componentModel(), variable, obj);
  host.errors.resize(logged);
  std::set<std::string> names = reads.names();
  names.erase(variable);
  return names;
}

namespace {

// Reads each of `names` that is the device's and that the host has not had
// from it in this session, once (`tried`).
std::vector<VariableTransfer> readOnce(refhost::Host& host, hart::Transport& transport,
                                       const std::set<std::string>& names, std::set<std::string>& tried) {
  std::vector<VariableTransfer> reads;
  for (const auto& name : names) {
    // A name the host already has from the device, or one already tried, is not read.
    if (host.fromDevice(name) || tried.count(name)) continue;
    // A name with no read path is marked tried without any exchange.
    if (!onDevice(host, name)) {
      tried.insert(name);
      continue;
    }
    reads.push_back(readVariable(host, transport, name));
    if (reads.back().succeeded()) continue;
    // A lost connection stops every remaining read; the name is not marked tried, so a later call
    // asks again.
    if (reads.back().result.error.find(kConnectionLost) != std::string::npos) break;
    // An exchange that went through but did not succeed is the device's refusal and is not
    // retried. Other transport failures stay untried and are asked again next time.
    if (reads.back().result.ok) tried.insert(name);  // refused: asking again gives the same answer
  }
  return reads;
}

}  // namespace

std::vector<VariableTransfer> readDependencies(refhost::Host& host, hart::Transport& transport,
                                               const std::string& variable, std::set<std::string>& tried) {
  // The dependencies are computed now, so they follow the host's current values.
  return readOnce(host, transport, dependencies(host, variable), tried);
}

std::vector<VariableTransfer> readUnit(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                                       std::set<std::string>& tried) {
  // Only the first relation that lists the variable is read; a variable in none gives no reads.
  for (const auto& relation : unitRelations(host))
    if (std::find(relation.items.begin(), relation.items.end(), variable) != relation.items.end())
      return readOnce(host, transport, {relation.unitVariable}, tried);
  return {};
}

}  // namespace qvr::session
