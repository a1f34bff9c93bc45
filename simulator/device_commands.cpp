// The transmitter's 26 commands: the data items of each request and reply
// in wire order (the two status bytes that open every reply left out) and
// the response codes each one answers with. Commands 174 and 175 address a
// device parameter or a table line by a two-byte index; their third and
// fourth transactions carry the index as two constant bytes.
#include <initializer_list>

#include "simulator/device_table.hpp"

namespace qvr::simulator {
namespace {

using Selected = DataItem::Selected;
using T = ResponseType;

DataItem var(const char* name) { return {.variable = name}; }
DataItem masked(const char* name, std::uint8_t mask) { return {.variable = name, .mask = mask}; }
DataItem byte(std::uint8_t value) { return {.constant = value}; }
DataItem index(const char* name) { return {.variable = name, .isIndex = true}; }
DataItem selected(Selected what) { return {.selected = what}; }

using Items = std::vector<DataItem>;
using Codes = std::initializer_list<ResponseCodeRow>;

// Response code lists shared by several commands.
constexpr Codes kRead = {{0, T::Success}, {6, T::MiscError}, {16, T::ModeError}};
constexpr Codes kReadMeasured = {{0, T::Success}, {6, T::MiscError}, {8, T::DataEntryWarning}, {16, T::ModeError}};
constexpr Codes kWriteSelection = {{0, T::Success},   {2, T::DataEntryError}, {5, T::MiscError},
                                   {6, T::MiscError}, {7, T::ModeError},      {16, T::ModeError}};
constexpr Codes kWriteValue = {
    {0, T::Success}, {5, T::MiscError}, {6, T::MiscError}, {7, T::ModeError}, {16, T::ModeError}};
constexpr Codes kWriteNumber = {{0, T::Success},   {3, T::DataEntryError}, {4, T::DataEntryError}, {5, T::MiscError},
                                {6, T::MiscError}, {7, T::ModeError},      {16, T::ModeError}};
constexpr Codes kIndexRead = {{0, T::Success}, {2, T::DataEntryError}, {5, T::MiscError}};

// The identity of commands 0 and 11.
Items identity() {
  return {byte(254),
          var("manufacturer_id"),
          var("device_type"),
          var("request_preambles"),
          var("universal_revision"),
          var("transmitter_revision"),
          var("software_revision"),
          masked("hardware_revision", 0xF8),
          masked("physical_signaling_code", 0x07),
          var("device_flags"),
          var("device_id")};
}

CommandLayout command(int number, const char* name, Operation operation, Items request, Items reply, Codes codes) {
  CommandLayout c{.number = number, .name = name, .operation = operation};
  c.transactions[0] = {std::move(request), std::move(reply)};
  for (const auto& code : codes) c.responseCodes[code.code] = code.type;
  return c;
}

// A write whose reply echoes the request.
CommandLayout write(int number, const char* name, Items items, Codes codes) {
  return command(number, name, Operation::Write, items, items, codes);
}

CommandLayout read(int number, const char* name, Items reply, Codes codes = kRead) {
  return command(number, name, Operation::Read, {}, std::move(reply), codes);
}

// 174 and 175: transaction 1 a parameter, 2 a table line, 3 and 4 the
// parameters 46 and 0 by constant bytes.
CommandLayout indexed(int number, const char* name, Operation operation, Codes codes) {
  const bool writes = operation == Operation::Write;
  const Items parameter = {selected(Selected::Parameter)};
  const Items line = {selected(Selected::TableLevel), selected(Selected::TableVolume)};
  const auto with = [&](Items head, const Items& values) {
    if (writes) head.insert(head.end(), values.begin(), values.end());
    return head;
  };
  CommandLayout c{.number = number, .name = name, .operation = operation};
  c.transactions[1] = {with({index("variable_array_index")}, parameter), parameter};
  c.transactions[2] = {with({index("Lin2index")}, line), line};
  c.transactions[3] = {with({byte(0), byte(46)}, parameter), parameter};
  c.transactions[4] = {with({byte(0), byte(0)}, parameter), parameter};
  for (const auto& code : codes) c.responseCodes[code.code] = code.type;
  return c;
}

}  // namespace

bool CommandLayout::isWarning(int code) const {
  const auto it = responseCodes.find(code);
  return it != responseCodes.end() && (it->second == T::MiscWarning || it->second == T::DataEntryWarning);
}

std::vector<CommandLayout> commandLayouts() {
  return {
      read(0, "read_unique_identifier", identity(), {{0, T::Success}, {6, T::MiscError}, {16, T::ModeError}}),
      read(1, "read_pv", {var("parCustomerUnit"), var("parMeasuredValue")}, kReadMeasured),
      read(2, "read_pv_current_and_percent_range", {var("parCurrentOutput"), var("percent_range")}, kReadMeasured),
      read(3, "read_dynamic_variables_and_pv_current",
           {var("parCurrentOutput"), var("parCustomerUnit"), var("parMeasuredValue")}, kReadMeasured),
      write(6, "write_polling_address", {var("polling_address")}, kWriteSelection),
      command(11, "read_unique_identifier_with_tag", Operation::Command, {var("tag")}, identity(),
              {{0, T::Success}, {5, T::MiscError}, {6, T::MiscError}, {16, T::ModeError}}),
      read(12, "read_message", {var("message")}),
      read(13, "read_tag_descriptor_date", {var("tag"), var("descriptor"), var("date")}),
      read(14, "read_pv_sensor_info",
           {var("sensor_serial_number"), var("parDistanceUnit"), var("sensor_upper_limit"), var("sensor_lower_limit"),
            var("sensor_minimum_span")}),
      read(15, "read_pv_output_info",
           {var("parOutputOnAlarm"), var("output_transfer_function"), var("parCustomerUnit"), var("dummy_float"),
            var("dummy_float"), var("parOutputDamping"), var("write_protect"), var("private_label_distributor")}),
      read(16, "read_final_assembly_number", {var("final_assembly_number")}),
      write(17, "write_message", {var("message")}, kWriteValue),
      write(18, "write_tag_descriptor_date", {var("tag"), var("descriptor"), var("date")}, kWriteValue),
      write(19, "write_final_assembly_number", {var("final_assembly_number")}, kWriteValue),
      write(34, "write_pv_damping_value", {var("parOutputDamping")},
            {{0, T::Success},
             {3, T::DataEntryError},
             {4, T::DataEntryError},
             {5, T::MiscError},
             {6, T::MiscError},
             {7, T::ModeError},
             {8, T::MiscWarning},
             {16, T::ModeError}}),
      command(38, "reset_configuration_change_flag", Operation::Command, {}, {},
              {{0, T::Success}, {6, T::MiscError}, {7, T::ModeError}, {16, T::ModeError}}),
      command(40, "enter_exit_fixed_pv_current_mode", Operation::Command, {var("parCurrentOutput")},
              {var("parCurrentOutput")},
              {{0, T::Success},
               {3, T::DataEntryError},
               {4, T::DataEntryError},
               {5, T::MiscError},
               {6, T::MiscError},
               {7, T::ModeError},
               {11, T::ModeError},
               {16, T::ModeError}}),
      command(42, "perform_master_reset", Operation::Command, {}, {}, kRead),
      write(44, "write_pv_units", {var("parCustomerUnit")}, kWriteSelection),
      read(48, "read_additional_transmitter_status",
           {var("xmtr_specific_status_0"), var("xmtr_specific_status_1"), var("xmtr_specific_status_2"),
            var("xmtr_specific_status_3"), var("xmtr_specific_status_4"), var("xmtr_specific_status_5")},
           kReadMeasured),
      write(59, "write_number_of_response_preambles", {var("response_preambles")}, kWriteNumber),
      write(108, "write_burst_command_number", {var("burst_command_number")}, kWriteSelection),
      write(109, "burst_mode_control", {var("burst_mode_select")}, kWriteSelection),
      command(142, "read_display_format", Operation::Read, {index("format_table_index")},
              {var("format_table_index"), var("format")}, kIndexRead),
      indexed(174, "read_index_parameter", Operation::Read, kIndexRead),
      indexed(175, "write_index_parameter", Operation::Write,
              {{0, T::Success},
               {2, T::DataEntryError},
               {3, T::DataEntryError},
               {4, T::DataEntryError},
               {5, T::MiscError},
               {7, T::ModeError},
               {8, T::DataEntryWarning},
               {9, T::DataEntryError},
               {16, T::ModeError}}),
  };
}

// The display format table of command 142.
std::map<int, std::string> formatTableRows() { return {{0, "format"}, {88, "format"}, {89, "format"}}; }

}  // namespace qvr::simulator
