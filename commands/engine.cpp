// The one writer of a command object: number and operation, the
// transactions in ascending number with their request and reply items, then
// a fresh response-code list.
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/references.hpp"
#include "commands/response_codes.hpp"
#include "commands/rows.hpp"
#include "host/required.hpp"

namespace qvr::commands {

namespace {

using host::Ptr;
using host::required;

// Data item kinds.
constexpr std::int32_t kConstantItem = 0;
constexpr std::int32_t kReferenceItem = 1;

struct Writer {
  const CommandRow& command;
  host::IHostObjectFactory& factory;
  References references;

  Ptr<host::IDDDataItem> dataItem(const DataItemRow& row) {
    auto item = required(factory.NewDataItem(), "NewDataItem", command.name);
    if (row.form == DataItemRow::Form::Constant) {
      item->Kind(kConstantItem);
      item->Constant(row.constant);
      return item;
    }
    item->Kind(kReferenceItem);
    item->ItemRef(references.resolve(row));
    item->Mask(row.mask);
    if (row.indexItem) {
      item->IsInfo(true);
      item->IsIndex(true);
    }
    return item;
  }

  // The host inserts an item added with Before = 1 in front of its first
  // item, so adding from the last to the first leaves the list in wire
  // order.
  template <class ListOf>
  void addItems(const std::vector<DataItemRow>& rows, ListOf list) {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      auto item = dataItem(*row);
      required(list(), "data item list", command.name)->Add(item, 1, 0);
    }
  }

  void transaction(const TransactionRow& row, host::IDDCommand& obj) {
    auto t = required(factory.NewTransaction(), "NewTransaction", command.name);
    t->Number(row.number);
    t->Request(required(factory.NewDataItemList(), "NewDataItemList", command.name));
    addItems(row.request, [&] { return t->Request(); });
    t->Reply(required(factory.NewDataItemList(), "NewDataItemList", command.name));
    addItems(row.reply, [&] { return t->Reply(); });
    required(obj.Transactions(), "Transactions", command.name)->Add(t);
  }

  void responseCodes(host::IDDCommand& obj) {
    obj.ResponseCodes(required(factory.NewResponseCodeList(), "NewResponseCodeList", command.name));
    for (const ResponseCodeRow* row : responseCodesOf(command.number)) {
      auto code = required(factory.NewResponseCode(), "NewResponseCode", command.name);
      code->Code(row->code);
      code->Type(static_cast<std::int32_t>(row->type));
      code->Description(row->description);
      code->Help("");
      required(obj.ResponseCodes(), "ResponseCodes", command.name)->Add(code);
    }
  }
};

}  // namespace

const std::vector<std::string>& names() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (const auto& row : catalogue()) out.emplace_back(row.name);
    return out;
  }();
  return all;
}

void write(std::size_t position, host::IKernel& kernel, host::IComponentModel& model, host::IHostObjectFactory& factory,
           host::IDDCommand& command) {
  const CommandRow& row = catalogue().at(position);
  Writer writer{row, factory, References(kernel, model, factory)};
  command.Number(row.number);
  command.Operation(static_cast<std::int32_t>(row.operation));
  for (const auto& t : row.transactions) writer.transaction(t, command);
  writer.responseCodes(command);
}

}  // namespace qvr::commands
