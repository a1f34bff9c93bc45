// The 26 HART commands, one row per command in declaration order. Every
// list is in wire order; every reply starts with the two status items.
#include <utility>

#include "commands/rows.hpp"

namespace qvr::commands {

namespace {

// Sources of the resolution sites. The standard libraries and the indexed
// transactions of the device name their paths with doubled backslashes.
constexpr std::string_view kUniversal = R"(00\\02\\0501\\UNIV5)";
constexpr std::string_view kCommonPractice = R"(00\\03\\0701\\COMMON7)";
constexpr std::string_view kDevice = "9a/0f/0401/Qlr2xx010400";
constexpr std::string_view kDeviceIndexed = R"(9a\\0f\\0401\\Qlr2xx010400)";

// A site whose reference must resolve to a variable, and one that takes
// whatever item it resolves to.
constexpr Site variableSite(std::string_view source, std::int32_t line, std::int32_t column) {
  return {source, line, column, true};
}
constexpr Site itemSite(std::string_view source, std::int32_t line, std::int32_t column) {
  return {source, line, column, false};
}

// The primary variable as the standard commands see it.
constexpr DataItemRow pv(std::string_view memberName, Site site) {
  return member("dynamic_variables", 1, memberName, site);
}

constexpr DataItemRow kResponseCode = variable("response_code");
constexpr DataItemRow kDeviceStatus = variable("device_status");

// Commands 0 and 11 answer alike; hardware revision and physical signaling
// code share one byte.
std::vector<DataItemRow> uniqueIdentifierReply() {
  return {
      kResponseCode,
      kDeviceStatus,
      constant(254),
      variable("manufacturer_id"),
      variable("device_type"),
      variable("request_preambles"),
      variable("universal_revision"),
      variable("transmitter_revision"),
      variable("software_revision"),
      masked("hardware_revision", 0xF8),
      masked("physical_signaling_code", 0x07),
      variable("device_flags"),
      variable("device_id"),
  };
}

// A command with one transaction, numbered 0.
std::vector<TransactionRow> single(std::vector<DataItemRow> request, std::vector<DataItemRow> reply) {
  return {{0, std::move(request), std::move(reply)}};
}

}  // namespace

const std::vector<CommandRow>& catalogue() {
  using enum Operation;
  static const std::vector<CommandRow> rows = {
      {"read_unique_identifier", 0, Read, single({}, uniqueIdentifierReply())},
      {"read_pv", 1, Read,
       single({}, {kResponseCode, kDeviceStatus, pv("DIGITAL_UNITS", variableSite(kUniversal, 668, 94)),
                   pv("DIGITAL_VALUE", variableSite(kUniversal, 668, 132))})},
      {"read_pv_current_and_percent_range", 2, Read,
       single({}, {kResponseCode, kDeviceStatus, pv("ANALOG_VALUE", variableSite(kUniversal, 694, 94)),
                   pv("PERCENT_RANGE", variableSite(kUniversal, 694, 131))})},
      {"read_dynamic_variables_and_pv_current", 3, Read,
       single({}, {kResponseCode, kDeviceStatus, pv("ANALOG_VALUE", variableSite(kDevice, 172, 44)),
                   pv("DIGITAL_UNITS", variableSite(kDevice, 173, 44)),
                   pv("DIGITAL_VALUE", variableSite(kDevice, 174, 44))})},
      {"write_polling_address", 6, Write,
       single({variable("polling_address")}, {kResponseCode, kDeviceStatus, variable("polling_address")})},
      {"read_unique_identifier_with_tag", 11, Command, single({variable("tag")}, uniqueIdentifierReply())},
      {"read_message", 12, Read, single({}, {kResponseCode, kDeviceStatus, variable("message")})},
      {"read_tag_descriptor_date", 13, Read,
       single({}, {kResponseCode, kDeviceStatus, variable("tag"), variable("descriptor"), variable("date")})},
      {"read_pv_sensor_info", 14, Read,
       single({}, {kResponseCode, kDeviceStatus, pv("SENSOR_SERIAL_NUMBER", variableSite(kUniversal, 928, 64)),
                   pv("SENSOR_UNITS", variableSite(kUniversal, 928, 109)),
                   pv("UPPER_SENSOR_LIMIT", variableSite(kUniversal, 929, 64)),
                   pv("LOWER_SENSOR_LIMIT", variableSite(kUniversal, 929, 107)),
                   pv("MINIMUM_SPAN", variableSite(kUniversal, 930, 64))})},
      {"read_pv_output_info", 15, Read,
       single({}, {kResponseCode, kDeviceStatus, pv("ALARM_CODE", variableSite(kUniversal, 997, 64)),
                   pv("TRANSFER_FUNCTION", variableSite(kUniversal, 997, 99)),
                   pv("RANGE_UNITS", variableSite(kUniversal, 998, 64)),
                   pv("UPPER_RANGE_VALUE", variableSite(kUniversal, 998, 100)),
                   pv("LOWER_RANGE_VALUE", variableSite(kUniversal, 998, 142)),
                   pv("DAMPING_VALUE", variableSite(kUniversal, 999, 64)), variable("write_protect"),
                   variable("private_label_distributor")})},
      {"read_final_assembly_number", 16, Read,
       single({}, {kResponseCode, kDeviceStatus, variable("final_assembly_number")})},
      {"write_message", 17, Write, single({variable("message")}, {kResponseCode, kDeviceStatus, variable("message")})},
      {"write_tag_descriptor_date", 18, Write,
       single({variable("tag"), variable("descriptor"), variable("date")},
              {kResponseCode, kDeviceStatus, variable("tag"), variable("descriptor"), variable("date")})},
      {"write_final_assembly_number", 19, Write,
       single({variable("final_assembly_number")}, {kResponseCode, kDeviceStatus, variable("final_assembly_number")})},
      {"write_pv_damping_value", 34, Write,
       single({pv("DAMPING_VALUE", variableSite(kCommonPractice, 130, 48))},
              {kResponseCode, kDeviceStatus, pv("DAMPING_VALUE", variableSite(kCommonPractice, 135, 78))})},
      {"reset_configuration_change_flag", 38, Command, single({}, {kResponseCode, kDeviceStatus})},
      {"enter_exit_fixed_pv_current_mode", 40, Command,
       single({pv("ANALOG_VALUE", variableSite(kCommonPractice, 331, 48))},
              {kResponseCode, kDeviceStatus, pv("ANALOG_VALUE", variableSite(kCommonPractice, 335, 78))})},
      {"perform_master_reset", 42, Command, single({}, {kResponseCode, kDeviceStatus})},
      {"write_pv_units", 44, Write,
       single({pv("DIGITAL_UNITS", variableSite(kCommonPractice, 440, 48))},
              {kResponseCode, kDeviceStatus, pv("DIGITAL_UNITS", variableSite(kCommonPractice, 445, 78))})},
      {"read_additional_transmitter_status", 48, Read,
       single({}, {kResponseCode, kDeviceStatus, variable("xmtr_specific_status_0"), variable("xmtr_specific_status_1"),
                   variable("xmtr_specific_status_2"), variable("xmtr_specific_status_3"),
                   variable("xmtr_specific_status_4"), variable("xmtr_specific_status_5")})},
      {"write_number_of_response_preambles", 59, Write,
       single({variable("response_preambles")}, {kResponseCode, kDeviceStatus, variable("response_preambles")})},
      {"write_burst_command_number", 108, Write,
       single({variable("burst_command_number")}, {kResponseCode, kDeviceStatus, variable("burst_command_number")})},
      {"burst_mode_control", 109, Write,
       single({variable("burst_mode_select")}, {kResponseCode, kDeviceStatus, variable("burst_mode_select")})},
      {"read_display_format", 142, Read,
       single({indexVariable("format_table_index")},
              {kResponseCode, kDeviceStatus, variable("format_table_index"),
               element("format_table", "format_table_index", itemSite(kDevice, 6452, 39))})},
      {"read_index_parameter",
       174,
       Read,
       {
           {1,
            {indexVariable("variable_array_index")},
            {kResponseCode, kDeviceStatus,
             element("variable_array_val", "variable_array_index", itemSite(kDeviceIndexed, 93, 37))}},
           {2,
            {indexVariable("Lin2index")},
            {kResponseCode, kDeviceStatus, element("XValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 107, 32)),
             element("YValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 107, 61))}},
           {3, {constant(0), constant(46)}, {kResponseCode, kDeviceStatus, variable("parOperationMode_DIAGNOSTIC")}},
           {4, {constant(0), constant(0)}, {kResponseCode, kDeviceStatus, variable("parOperationCode_DIAGNOSTIC")}},
       }},
      {"write_index_parameter",
       175,
       Write,
       {
           {1,
            {indexVariable("variable_array_index"),
             element("variable_array_val", "variable_array_index", itemSite(kDeviceIndexed, 156, 45))},
            {kResponseCode, kDeviceStatus,
             element("variable_array_val", "variable_array_index", itemSite(kDeviceIndexed, 164, 45))}},
           {2,
            {indexVariable("Lin2index"), element("XValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 173, 32)),
             element("YValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 173, 61))},
            {kResponseCode, kDeviceStatus, element("XValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 179, 32)),
             element("YValue_00_00_com", "Lin2index", itemSite(kDeviceIndexed, 179, 61))}},
           {3,
            {constant(0), constant(46), variable("parOperationMode_DIAGNOSTIC")},
            {kResponseCode, kDeviceStatus, variable("parOperationMode_DIAGNOSTIC")}},
           {4,
            {constant(0), constant(0), variable("parOperationCode_DIAGNOSTIC")},
            {kResponseCode, kDeviceStatus, variable("parOperationCode_DIAGNOSTIC")}},
       }},
  };
  return rows;
}

}  // namespace qvr::commands
