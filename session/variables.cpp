#include "session/variables.hpp"

#include <stdexcept>
#include <tuple>

#include "session/exchange.hpp"

namespace qvr::session {

namespace {

constexpr std::int32_t kReadIndexParameter = 174;
constexpr std::int32_t kWriteIndexParameter = 175;
constexpr std::int32_t kIndexTransaction = 1;
constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;
constexpr const char* kParameterArray = "variable_array_val";
constexpr const char* kParameterIndex = "variable_array_index";

// The name of the first declared command with that number, found quietly.
std::string nameOf(refhost::Host& host, std::int32_t number) {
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

VariableTransfer transfer(refhost::Host& host, hart::Transport& transport, const std::string& variable, bool write) {
  VariableTransfer t;
  t.variable = variable;
  if ((t.index = parameterIndex(host, variable))) {
    host.setValue(kParameterIndex, std::int64_t{*t.index});
    t.command = nameOf(host, write ? kWriteIndexParameter : kReadIndexParameter);
    t.transaction = kIndexTransaction;
  } else if (auto c = carrier(host, variable, write)) {
    std::tie(t.command, t.transaction) = *c;
  }
  auto command = t.command.empty() ? nullptr : codec::computeCommand(host, t.command);
  if (!command) throw std::invalid_argument(std::string("no command ") + (write ? "writes " : "reads ") + variable);
  t.number = command->number.value_or(-1);
  t.result = codec::exchange(host, *command, t.transaction, transport);
  refhost::Recorder::Pause pause(host.recorder);
  t.requestFields = frameFields(host, *command, t.transaction, t.result.request, true);
  if (t.result.reply) t.replyFields = frameFields(host, *command, t.transaction, *t.result.reply, false);
  return t;
}

}  // namespace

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

VariableTransfer readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable) {
  return transfer(host, transport, variable, false);
}

VariableTransfer writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable) {
  return transfer(host, transport, variable, true);
}

}  // namespace qvr::session
