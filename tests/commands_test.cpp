// The HART commands as the host reads them: declaration, number, operation,
// transactions with their data items in wire order, response codes, and the
// order in which the writer fills a command object.
#include "commands/commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/command_host.hpp"

namespace {

using qvr::testing::CommandHost;
using qvr::testing::shown;
namespace host = qvr::host;
using List = std::vector<std::string>;

// Operation codes compared with command->operation. The writer's trail for command 38 shows
// "IDDCommand.Operation [2]", which matches kCommand for reset_configuration_change_flag.
constexpr int kRead = 0, kWrite = 1, kCommand = 2;

// One expected command: its registered name, number, operation, transaction numbers in listed
// order, and response codes in listed order.
struct CommandCase {
  const char* name;
  int number;
  int operation;
  // This is {0} for every single-transaction command and {1, 2, 3, 4} for the two index-parameter
  // commands. A transaction without a number would show as -1 and fail the comparison.
  std::vector<int> transactions;
  // Codes are ascending in every entry. Each code except 8 must have a row in kCodeTexts. A
  // command that lists 8 must have a row in kCode8ByCommand under its number; otherwise map::at
  // throws and the test fails.
  std::vector<int> codes;
};

// The catalogue in declaration order.
const std::vector<CommandCase> kCommands = {
    {"read_unique_identifier", 0, kRead, {0}, {0, 6, 16}},
    {"read_pv", 1, kRead, {0}, {0, 6, 8, 16}},
    {"read_pv_current_and_percent_range", 2, kRead, {0}, {0, 6, 8, 16}},
    {"read_dynamic_variables_and_pv_current", 3, kRead, {0}, {0, 6, 8, 16}},
    {"write_polling_address", 6, kWrite, {0}, {0, 2, 5, 6, 7, 16}},
    {"read_unique_identifier_with_tag", 11, kCommand, {0}, {0, 5, 6, 16}},
    {"read_message", 12, kRead, {0}, {0, 6, 16}},
    {"read_tag_descriptor_date", 13, kRead, {0}, {0, 6, 16}},
    {"read_pv_sensor_info", 14, kRead, {0}, {0, 6, 16}},
    {"read_pv_output_info", 15, kRead, {0}, {0, 6, 16}},
    {"read_final_assembly_number", 16, kRead, {0}, {0, 6, 16}},
    {"write_message", 17, kWrite, {0}, {0, 5, 6, 7, 16}},
    {"write_tag_descriptor_date", 18, kWrite, {0}, {0, 5, 6, 7, 16}},
    {"write_final_assembly_number", 19, kWrite, {0}, {0, 5, 6, 7, 16}},
    {"write_pv_damping_value", 34, kWrite, {0}, {0, 3, 4, 5, 6, 7, 8, 16}},
    {"reset_configuration_change_flag", 38, kCommand, {0}, {0, 6, 7, 16}},
    {"enter_exit_fixed_pv_current_mode", 40, kCommand, {0}, {0, 3, 4, 5, 6, 7, 11, 16}},
    {"perform_master_reset", 42, kCommand, {0}, {0, 6, 16}},
    {"write_pv_units", 44, kWrite, {0}, {0, 2, 5, 6, 7, 16}},
    {"read_additional_transmitter_status", 48, kRead, {0}, {0, 6, 8, 16}},
    {"write_number_of_response_preambles", 59, kWrite, {0}, {0, 3, 4, 5, 6, 7, 16}},
    {"write_burst_command_number", 108, kWrite, {0}, {0, 2, 5, 6, 7, 16}},
    {"burst_mode_control", 109, kWrite, {0}, {0, 2, 5, 6, 7, 16}},
    {"read_display_format", 142, kRead, {0}, {0, 2, 5}},
    {"read_index_parameter", 174, kRead, {1, 2, 3, 4}, {0, 2, 5}},
    {"write_index_parameter", 175, kWrite, {1, 2, 3, 4}, {0, 2, 3, 4, 5, 7, 8, 9, 16}},
};

// Type and text of every code but 8, which differs per command.
const std::map<int, std::pair<int, std::string>> kCodeTexts = {
    {0, {0, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"}},
    {2, {3, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"}},
    {3, {3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"}},
    {4, {3, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"}},
    {5,
     {6,
      "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku "
      "tuusinnsaremasenndesita"}},
    {6,
     {6,
      "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu "
      "era-"}},
    {7, {4, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"}},
    {9, {3, "Invalid value selection"}},
    {11, {4, "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"}},
    {16, {4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"}},
};

// Keyed by command number, not by code. Commands 1 to 3 share one text. Command 175 has only the
// English text, without the |fr|de|kt parts.
const std::map<int, std::pair<int, std::string>> kCode8ByCommand = {
    {1, {2, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"}},
    {2, {2, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"}},
    {3, {2, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"}},
    {34,
     {1,
      "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai "
      "ataini seltutosimasu"}},
    {48, {2, "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"}},
    {175, {2, "Set to nearest possible value"}},
};

// The exported names and the host's command list must both follow kCommands exactly. Every
// registered entry must be of kind Command with flag 0 and reserved 0.
TEST(CommandCatalogue, DeclaredInOrderAndRegisteredWithZeroAndZero) {
  CommandHost c;
  List expected;
  // The expected order comes from kCommands, so a command added to the component must also be
  // added there at its declaration position.
  for (const auto& command : kCommands) expected.push_back(command.name);
  EXPECT_EQ(qvr::commands::names(), expected);
  List registered;
  for (const auto& entry : c.host.commandList->entries) {
    registered.push_back(entry.name);
    EXPECT_EQ(entry.kind, host::ItemKind::Command) << entry.name;
    EXPECT_EQ(entry.flag, 0) << entry.name;
    EXPECT_EQ(entry.reserved, 0) << entry.name;
  }
  EXPECT_EQ(registered, expected);
}

// Lin2index is set to 212 before anything is computed, so transaction 2 of the index commands
// finds its elements and host.errors stays empty.
TEST(CommandCatalogue, NumberOperationTransactionsAndResponseCodesOfEveryCommand) {
  CommandHost c;
  c.set("Lin2index", std::int64_t{212});
  for (const auto& expected : kCommands) {
    SCOPED_TRACE(expected.name);
    auto command = c.compute(expected.name);
    EXPECT_EQ(command->number, expected.number);
    EXPECT_EQ(command->operation, expected.operation);
    std::vector<int> transactions;
    // value_or(-1) turns a missing transaction number into a value that fails the comparison
    // instead of dereferencing an empty optional.
    for (const auto& t : command->transactions->transactions) transactions.push_back(t->number.value_or(-1));
    EXPECT_EQ(transactions, expected.transactions);
    // ASSERT returns from the whole test, so one command without a response-code list stops the
    // checks of all later commands.
    ASSERT_TRUE(command->responseCodes);
    std::vector<int> codes;
    for (const auto& code : command->responseCodes->codes) {
      codes.push_back(code->code.value_or(-1));
      // Only code 8 is looked up by command number. For example, read_pv (1) expects type 2 and
      // "Update fail…", while its other codes 0, 6 and 16 come from kCodeTexts.
      const auto& [type, text] =
          code->code == 8 ? kCode8ByCommand.at(expected.number) : kCodeTexts.at(code->code.value_or(-1));
      EXPECT_EQ(code->type, type) << "code " << *code->code;
      EXPECT_EQ(code->description, text) << "code " << *code->code;
      // No response code in the catalogue carries help text.
      EXPECT_EQ(code->help, "") << "code " << *code->code;
    }
    EXPECT_EQ(codes, expected.codes);
    // host.errors accumulates over the loop, so an unresolved reference fails at the command that
    // caused it and at every later one.
    EXPECT_EQ(c.host.errors, List{}) << "every reference resolves with the index values of this test";
  }
}

// Code 8 differs by command: misc-warning type 1 for command 34, and type 2 with English-only text
// for command 175.
TEST(CommandCatalogue, Code8OfWritePvDampingValueIsAMiscWarningAndOfWriteIndexParameterEnglishOnly) {
  CommandHost c;
  // Returns the first code 8 of the command, or a null pointer when it has none. The lambda
  // assumes responseCodes is set.
  auto code8 = [&](const std::string& name) {
    auto command = c.compute(name);
    for (const auto& code : command->responseCodes->codes)
      if (code->code == 8) return code;
    return qvr::host::Ptr<qvr::refhost::RefResponseCode>();
  };
  auto damping = code8("write_pv_damping_value");
  ASSERT_TRUE(damping);
  EXPECT_EQ(damping->type, 1);
  auto index = code8("write_index_parameter");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->type, 2);
  EXPECT_EQ(index->description, "Set to nearest possible value");
}

// Every list, first byte first, as the host finds it after the writer added
// from the last item to the first. Index values chosen so that every
// element exists: format_table_index 0, variable_array_index 0, Lin2index
// 212.
struct WireCase {
  // Command name as in kCommands.
  const char* command;
  // Transaction number to select; 0 for single-transaction commands, 1 to 4 for the index
  // commands.
  int transaction;
  // Request items as shown() renders them. "=N" is a constant, and " [info] [index]" marks the two
  // qualifiers of an index item.
  List request;
  // Reply items in wire order, normally built with withStatus.
  List reply;
};

// Prepends the two status items every reply here starts with. For example, withStatus({"message"})
// gives {"response_code", "device_status", "message"}.
List withStatus(List items) {
  List out = {"response_code", "device_status"};
  out.insert(out.end(), items.begin(), items.end());
  return out;
}

// Shared by commands 0 and 11, which differ only in command 11's "tag" request. "=254" is a
// constant item. The "&f8" and "&07" suffixes are the masks shown() prints for the two items that
// carry one.
const List kUniqueIdentifierReply = withStatus(
    {"=254", "manufacturer_id", "device_type", "request_preambles", "universal_revision", "transmitter_revision",
     "software_revision", "hardware_revision&f8", "physical_signaling_code&07", "device_flags", "device_id"});

// Index commands appear once per transaction. Transactions 3 and 4 open their requests with
// constants, so no index value is needed for them. Repeated items such as the two dummy_float
// entries stay in wire order.
const std::vector<WireCase> kWire = {
    {"read_unique_identifier", 0, {}, kUniqueIdentifierReply},
    {"read_pv", 0, {}, withStatus({"parCustomerUnit", "parMeasuredValue"})},
    {"read_pv_current_and_percent_range", 0, {}, withStatus({"parCurrentOutput", "percent_range"})},
    {"read_dynamic_variables_and_pv_current",
     0,
     {},
     withStatus({"parCurrentOutput", "parCustomerUnit", "parMeasuredValue"})},
    {"write_polling_address", 0, {"polling_address"}, withStatus({"polling_address"})},
    {"read_unique_identifier_with_tag", 0, {"tag"}, kUniqueIdentifierReply},
    {"read_message", 0, {}, withStatus({"message"})},
    {"read_tag_descriptor_date", 0, {}, withStatus({"tag", "descriptor", "date"})},
    {"read_pv_sensor_info",
     0,
     {},
     withStatus({"sensor_serial_number", "parDistanceUnit", "sensor_upper_limit", "sensor_lower_limit",
                 "sensor_minimum_span"})},
    {"read_pv_output_info",
     0,
     {},
     withStatus({"parOutputOnAlarm", "output_transfer_function", "parCustomerUnit", "dummy_float", "dummy_float",
                 "parOutputDamping", "write_protect", "private_label_distributor"})},
    {"read_final_assembly_number", 0, {}, withStatus({"final_assembly_number"})},
    {"write_message", 0, {"message"}, withStatus({"message"})},
    {"write_tag_descriptor_date", 0, {"tag", "descriptor", "date"}, withStatus({"tag", "descriptor", "date"})},
    {"write_final_assembly_number", 0, {"final_assembly_number"}, withStatus({"final_assembly_number"})},
    {"write_pv_damping_value", 0, {"parOutputDamping"}, withStatus({"parOutputDamping"})},
    {"reset_configuration_change_flag", 0, {}, withStatus({})},
    {"enter_exit_fixed_pv_current_mode", 0, {"parCurrentOutput"}, withStatus({"parCurrentOutput"})},
    {"perform_master_reset", 0, {}, withStatus({})},
    {"write_pv_units", 0, {"parCustomerUnit"}, withStatus({"parCustomerUnit"})},
    {"read_additional_transmitter_status",
     0,
     {},
     withStatus({"xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2", "xmtr_specific_status_3",
                 "xmtr_specific_status_4", "xmtr_specific_status_5"})},
    {"write_number_of_response_preambles", 0, {"response_preambles"}, withStatus({"response_preambles"})},
    {"write_burst_command_number", 0, {"burst_command_number"}, withStatus({"burst_command_number"})},
    {"burst_mode_control", 0, {"burst_mode_select"}, withStatus({"burst_mode_select"})},
    {"read_display_format", 0, {"format_table_index [info] [index]"}, withStatus({"format_table_index", "format"})},
    {"read_index_parameter", 1, {"variable_array_index [info] [index]"}, withStatus({"parOperationCode"})},
    {"read_index_parameter",
     2,
     {"Lin2index [info] [index]"},
     withStatus({"LEInputLevelManual_1_0", "LE_InputVolume_1_0"})},
    {"read_index_parameter", 3, {"=0", "=46"}, withStatus({"parOperationMode_DIAGNOSTIC"})},
    {"read_index_parameter", 4, {"=0", "=0"}, withStatus({"parOperationCode_DIAGNOSTIC"})},
    {"write_index_parameter",
     1,
     {"variable_array_index [info] [index]", "parOperationCode"},
     withStatus({"parOperationCode"})},
    {"write_index_parameter",
     2,
     {"Lin2index [info] [index]", "LEInputLevelManual_1_0", "LE_InputVolume_1_0"},
     withStatus({"LEInputLevelManual_1_0", "LE_InputVolume_1_0"})},
    {"write_index_parameter",
     3,
     {"=0", "=46", "parOperationMode_DIAGNOSTIC"},
     withStatus({"parOperationMode_DIAGNOSTIC"})},
    {"write_index_parameter",
     4,
     {"=0", "=0", "parOperationCode_DIAGNOSTIC"},
     withStatus({"parOperationCode_DIAGNOSTIC"})},
};

// Compares each listed transaction's request and reply with kWire, with Lin2index again at 212 so
// every element exists.
TEST(CommandDataItems, EveryListIsInWireOrderWithItsMasksConstantsAndQualifiers) {
  CommandHost c;
  c.set("Lin2index", std::int64_t{212});
  std::set<std::string> seen;
  for (const auto& expected : kWire) {
    SCOPED_TRACE(std::string(expected.command) + " transaction " + std::to_string(expected.transaction));
    seen.insert(expected.command);
    auto command = c.compute(expected.command);
    qvr::host::Ptr<qvr::refhost::RefTransaction> transaction;
    // If several transactions shared a number, the last one would be kept. If none matches, the
    // ASSERT below ends the test.
    for (const auto& t : command->transactions->transactions)
      if (t->number == expected.transaction) transaction = t;
    ASSERT_TRUE(transaction);
    // shown() marks a reference item without its mask write; an item whose
    // mask is 0 shows only its name.
    EXPECT_EQ(shown(transaction->request), expected.request);
    EXPECT_EQ(shown(transaction->reply), expected.reply);
  }
  // seen holds distinct names, so this fails when a catalogue command has no wire entry, provided
  // every kWire name is a catalogue name.
  EXPECT_EQ(seen.size(), kCommands.size());
}

// The writer adds every item with (1, 0) from the last to the first, so the
// host sees device_id first and response_code last.
TEST(CommandDataItems, ItemsAreCreatedAndAddedFromTheLastToTheFirstWithOneAndZero) {
  // Checks creation order directly on the recorder: item names as created, and the arguments of
  // every list Add.
  CommandHost c;
  for (const char* name : {"read_unique_identifier", "read_unique_identifier_with_tag"}) {
    SCOPED_TRACE(name);
    c.compute(name);
    List created;
    for (const auto& call : c.host.recorder.calls()) {
      // ItemRef arguments are [[name, 0]], so args[0][0] is the item name. A Constant's argument
      // is dumped after "=", which gives "=254".
      if (call.on == "IDDDataItem" && call.op == "ItemRef") created.push_back(call.args[0][0].get<std::string>());
      if (call.on == "IDDDataItem" && call.op == "Constant")
        created.push_back(std::string("=").append(call.args[0].dump()));
      if (call.on == "IDDDataItemList" && call.op == "Add") {
        // Every Add on a data-item list carries exactly (1, 0).
        EXPECT_EQ(call.args, nlohmann::json({1, 0}));
      }
    }
    // This is the wire order of kUniqueIdentifierReply reversed, with names only, because masks
    // are not recorded here. The list holds one command's items only, so the check relies on
    // calls() covering just the latest compute.
    List expected = {"device_id",
                     "device_flags",
                     "physical_signaling_code",
                     "hardware_revision",
                     "software_revision",
                     "transmitter_revision",
                     "universal_revision",
                     "request_preambles",
                     "device_type",
                     "manufacturer_id",
                     "=254",
                     "device_status",
                     "response_code"};
    // The request item "tag" is created before any reply item, so it comes first.
    if (std::string(name) == "read_unique_identifier_with_tag") expected.insert(expected.begin(), "tag");
    EXPECT_EQ(created, expected);
  }
}

// The calls on the command's own objects and the making of them, without
// item references.
List trail(const CommandHost& c) {
  // Drops every call on an IDDItemRef interface and every NewItemRef. Any interface name starting
  // with IDDCommand is shortened to "IDDCommand", and non-empty arguments are appended as JSON, as
  // in "IDDCommand.Number [38]".
  List out;
  for (const auto& call : c.host.recorder.calls()) {
    if (call.on.rfind("IDDItemRef", 0) == 0 || call.op == "NewItemRef") continue;
    std::string line = call.on.rfind("IDDCommand", 0) == 0 ? "IDDCommand" : call.on;
    line += "." + call.op;
    if (!call.args.empty()) line.append(" ").append(call.args.dump());
    out.push_back(line);
  }
  return out;
}

// Full trail for command 38, which has no request. Each item is made, given Kind, ItemRef and
// Mask, then added through a fresh "IDDTransaction.Reply" get. Items go from device_status to
// response_code, last first.
TEST(CommandWriter, WritesACommandWithoutRequestInThePrescribedOrder) {
  CommandHost c;
  c.compute("reset_configuration_change_flag");
  List expected = {
      "IDDCommand.Number [38]",
      "IDDCommand.Operation [2]",
      "IHostObjectFactory.NewTransaction",
      "IDDTransaction.Number [0]",
      "IHostObjectFactory.NewDataItemList",
      "IDDTransaction.Request [true]",
      "IHostObjectFactory.NewDataItemList",
      "IDDTransaction.Reply [true]",
      "IHostObjectFactory.NewDataItem",
      "IDDDataItem.Kind [1]",
      "IDDDataItem.ItemRef [[\"device_status\",0]]",
      "IDDDataItem.Mask [0]",
      "IDDTransaction.Reply",
      "IDDDataItemList.Add [1,0]",
      "IHostObjectFactory.NewDataItem",
      "IDDDataItem.Kind [1]",
      "IDDDataItem.ItemRef [[\"response_code\",0]]",
      "IDDDataItem.Mask [0]",
      "IDDTransaction.Reply",
      "IDDDataItemList.Add [1,0]",
      "IDDCommand.Transactions",
      "IDDTransactionList.Add",
      "IHostObjectFactory.NewResponseCodeList",
      "IDDCommand.ResponseCodes [true]",
  };
  // Each of the codes 0, 6, 7 and 16 adds seven calls, in ascending order. The Description
  // argument is the whole multilingual text as a one-element JSON array.
  for (int code : {0, 6, 7, 16}) {
    const auto& [type, text] = kCodeTexts.at(code);
    for (std::string line :
         {std::string("IHostObjectFactory.NewResponseCode"), "IDDResponseCode.Code [" + std::to_string(code) + "]",
          "IDDResponseCode.Type [" + std::to_string(type) + "]",
          "IDDResponseCode.Description " + nlohmann::json::array({text}).dump(),
          std::string("IDDResponseCode.Help [\"\"]"), std::string("IDDCommand.ResponseCodes"),
          std::string("IDDResponseCodeList.Add")})
      expected.push_back(line);
  }
  EXPECT_EQ(trail(c), expected);
}

// Request and reply lists: the reply list is set after the last request
// item, or as soon as it is made after the request list when the request is
// empty.
TEST(CommandWriter, ReplyListIsSetAfterTheLastRequestItem) {
  // Two commands with an empty request (42, 38), one with a three-item request (18), and one with
  // an index-item request (142).
  CommandHost c;
  for (const char* name : {"perform_master_reset", "reset_configuration_change_flag", "write_tag_descriptor_date",
                           "read_display_format"}) {
    SCOPED_TRACE(name);
    c.compute(name);
    const List calls = trail(c);
    // Returns the position of the first match, or calls.size() when the line is absent.
    auto at = [&](const std::string& line) {
      return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), line) - calls.begin());
    };
    const std::size_t replySet = at("IDDTransaction.Reply [true]");
    std::size_t lastRequestAdd = 0, firstReplyItem = calls.size(), firstItem = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // Ends as the position of the Add after the last Request get. It stays 0 when the request
      // list is empty.
      if (calls[i] == "IDDTransaction.Request") lastRequestAdd = i + 1;  // the Add follows the get
      if (calls[i].rfind("IDDDataItem.", 0) == 0) firstItem = std::min(firstItem, i);
      // First data-item call after the reply list is set, which means the first reply item.
      if (calls[i].rfind("IDDDataItem.", 0) == 0 && i > replySet) firstReplyItem = std::min(firstReplyItem, i);
    }
    ASSERT_LT(replySet, calls.size());
    EXPECT_LT(at("IDDTransaction.Request [true]"), firstItem);
    EXPECT_GT(replySet, lastRequestAdd);
    EXPECT_LT(replySet, firstReplyItem);
    // The reply list is made immediately before it is set.
    EXPECT_EQ(calls[replySet - 1], "IHostObjectFactory.NewDataItemList");
    // With an empty request, the sequence is Request [true], NewDataItemList, Reply [true], so the
    // set sits two calls after the request set.
    if (lastRequestAdd == 0) {
      EXPECT_EQ(replySet, at("IDDTransaction.Request [true]") + 2);
    }
  }
}

// A reference item: Kind, ItemRef, Mask, then the two qualifiers of an index
// item; a constant: Kind and Constant only. Each is made just before.
TEST(CommandWriter, WritesEachDataItemsAttributesInOrder) {
  // Checks two fragments of read_index_parameter's trail. The index item of transaction 1 carries
  // IsInfo and IsIndex after its Mask. The constants of transaction 3 are written 46 first, then
  // 0, the reverse of their wire order "=0", "=46".
  CommandHost c;
  c.compute("read_index_parameter");
  const List calls = trail(c);
  const List indexItem = {"IHostObjectFactory.NewDataItem",
                          "IDDDataItem.Kind [1]",
                          "IDDDataItem.ItemRef [[\"variable_array_index\",0]]",
                          "IDDDataItem.Mask [0]",
                          "IDDDataItem.IsInfo [true]",
                          "IDDDataItem.IsIndex [true]",
                          "IDDTransaction.Request",
                          "IDDDataItemList.Add [1,0]"};
  const List constants = {"IHostObjectFactory.NewDataItem", "IDDDataItem.Kind [0]",
                          "IDDDataItem.Constant [46]",      "IDDTransaction.Request",
                          "IDDDataItemList.Add [1,0]",      "IHostObjectFactory.NewDataItem",
                          "IDDDataItem.Kind [0]",           "IDDDataItem.Constant [0]",
                          "IDDTransaction.Request",         "IDDDataItemList.Add [1,0]"};
  // std::search requires each fragment to appear as one unbroken run somewhere in the trail.
  EXPECT_NE(std::search(calls.begin(), calls.end(), indexItem.begin(), indexItem.end()), calls.end());
  EXPECT_NE(std::search(calls.begin(), calls.end(), constants.begin(), constants.end()), calls.end());
}

}  // namespace
