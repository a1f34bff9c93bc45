// The 34 device methods: one row per method, in declaration order, with the
// attributes the host asks for and the body it runs. One writer puts a row's
// attributes into the host's method object.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "host/required.hpp"
#include "methods/bodies.hpp"
#include "methods/methods.hpp"

namespace qvr::methods {

namespace {

// A method class: every flag is cleared one by one, then the one flag that
// classifies the method is set.
struct MethodClass {
  std::int32_t flag;
};

struct MethodRow {
  std::string_view name;
  const char* label = nullptr;  // nothing leaves the host's default
  const char* help = nullptr;
  const MethodClass* methodClass = nullptr;
  bodies::Body body;
};

constexpr std::int32_t kClassFlags = 11;

// The meaning of the flag is the host's; the component only writes it.
constexpr MethodClass kResetCCFClass{.flag = 9};

constexpr MethodRow kRows[] = {
    {.name = "address_post_edit_action", .body = bodies::address_post_edit_action},
    {.name = "tag_post_edit_action", .body = bodies::tag_post_edit_action},
    {.name = "syncParProcessConditionToParOutputDamping",
     .label = "parOutputDampingSync",
     .body = bodies::syncParProcessConditionToParOutputDamping},
    {.name = "method_parDistanceUnit_offline",
     .label = "method_parDistanceUnit_offline",
     .body = bodies::method_parDistanceUnit_offline},
    {.name = "setIsOnline", .body = bodies::setIsOnline},
    {.name = "read_MaxDist", .body = bodies::read_MaxDist},
    {.name = "parDistanceUnit_pre_edit", .body = bodies::parDistanceUnit_pre_edit},
    {.name = "parDistanceUnit_post_edit", .body = bodies::parDistanceUnit_post_edit},
    {.name = "parAbsMaxMessDist_special_recalc", .body = bodies::parAbsMaxMessDist_special_recalc},
    {.name = "sync_parAbsMaxMessDist_displayed",
     .label = "sync_parAbsMaxMessDist_displayed",
     .body = bodies::sync_parAbsMaxMessDist_displayed},
    {.name = "post_edit_parLevelUllageMode_offline",
     .label = "post_edit_parLevelUllageMode_offline",
     .body = bodies::post_edit_parLevelUllageMode_offline},
    {.name = "post_read_parStartMappingRecord", .body = bodies::post_read_parStartMappingRecord},
    {.name = "parTagNumber_post_edit_action", .body = bodies::parTagNumber_post_edit_action},
    {.name = "Reset_Config_changed_Flag",
     .label = "Reset Configuration Changed Flag",
     .body = bodies::Reset_Config_changed_Flag},
    {.name = "Restart_Device", .label = "Restart Device", .body = bodies::Restart_Device},
    {.name = "__QVR__ResetCCFMethod",
     .label = "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     .help = "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
             "|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). "
             "Es muss vom Anwender manuell zurückgesetzt werden.",
     .methodClass = &kResetCCFClass,
     .body = bodies::__QVR__ResetCCFMethod},
    {.name = "post_edit_parOperationCodeOffP", .body = bodies::post_edit_parOperationCodeOffP},
    {.name = "__QVR__init_download", .body = bodies::__QVR__init_download},
    {.name = "__QVR__init_upload", .body = bodies::__QVR__init_upload},
    {.name = "__QVR__pre_download", .body = bodies::__QVR__pre_download},
    {.name = "__QVR__post_download", .body = bodies::__QVR__post_download},
    {.name = "method_reread_Reset", .label = "method_reread_Reset", .body = bodies::method_reread_Reset},
    {.name = "method_reread_ClearLastError",
     .label = "method_reread_ClearLastError",
     .body = bodies::method_reread_ClearLastError},
    {.name = "method_reread_AcknowledgeAlarm",
     .label = "method_reread_AcknowledgeAlarm",
     .body = bodies::method_reread_AcknowledgeAlarm},
    {.name = "method_reread_DetectionWindow",
     .label = "method_reread_DetectionWindow",
     .body = bodies::method_reread_DetectionWindow},
    {.name = "read_parMamFilterBorder_again",
     .label = "read_parMamFilterBorder_again",
     .body = bodies::read_parMamFilterBorder_again},
    {.name = "m_CopyLocalToDevice_CustomerUnit",
     .label = "m_CopyLocalToDevice_CustomerUnit",
     .body = bodies::m_CopyLocalToDevice_CustomerUnit},
    {.name = "m_CustomerUnit_CopyLocalToDevice",
     .label = "m_CustomerUnit_CopyLocalToDevice",
     .body = bodies::m_CustomerUnit_CopyLocalToDevice},
    {.name = "abort_ReadTableFromDevice_StdLin",
     .label = "abort_ReadTableFromDevice_StdLin",
     .body = bodies::abort_ReadTableFromDevice_StdLin},
    {.name = "ReadTableFromDevice_StdLin",
     .label = "ReadTableFromDevice_StdLin",
     .body = bodies::ReadTableFromDevice_StdLin},
    // This label differs from the method's name.
    {.name = "abort_WriteTableToDevice_StdLin",
     .label = "WriteTableToDevice_00",
     .body = bodies::abort_WriteTableToDevice_StdLin},
    {.name = "WriteTableToDevice_StdLin",
     .label = "WriteTableToDevice_StdLin",
     .body = bodies::WriteTableToDevice_StdLin},
    {.name = "__QVR__pre_upload", .label = "|en|__QVR__pre_upload", .body = bodies::__QVR__pre_upload},
    {.name = "__QVR__post_upload", .body = bodies::__QVR__post_upload},
};

const MethodRow& rowAt(std::size_t position) {
  if (position >= std::size(kRows)) throw std::out_of_range("no method row at this position");
  return kRows[position];
}

void writeClass(const MethodClass& methodClass, host::IDDMethod& method, std::string_view name) {
  auto flags = host::required(method.ClassFlags(), "ClassFlags", name);
  for (std::int32_t i = 0; i < kClassFlags; ++i) flags->Flag(i, false);
  flags->Flag(methodClass.flag, true);
}

// Label, then help, then the class.
void write(const MethodRow& row, host::IDDMethod& method) {
  if (row.label) method.Label(row.label);
  if (row.help) method.Help(row.help);
  if (row.methodClass) writeClass(*row.methodClass, method, row.name);
}

}  // namespace

const std::vector<std::string>& names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    out.reserve(std::size(kRows));
    for (const auto& row : kRows) out.emplace_back(row.name);
    return out;
  }();
  return names;
}

void writeAttributes(std::size_t position, host::IDDMethod& method) { write(rowAt(position), method); }

void execute(std::size_t position, host::IDDDataModel& model, const host::KernelPtr& kernel,
             const host::ComponentModelPtr& componentModel, const std::string& name, host::Ptr<host::IDDItem>& obj,
             bool inAbort, host::IHostObjectFactory& factory) {
  const MethodRow& row = rowAt(position);
  Execution execution(model, kernel, componentModel, name, obj, inAbort, factory);
  row.body(execution);
}

}  // namespace qvr::methods
