// The bodies of the 34 methods, one function each, grouped by the file that
// holds them.
#pragma once

#include "methods/execution.hpp"

namespace qvr::methods::bodies {

using Body = void (*)(Execution&);

// one_step.cpp: copies, flags and single re-reads.
void address_post_edit_action(Execution&);
void tag_post_edit_action(Execution&);
void setIsOnline(Execution&);
void read_MaxDist(Execution&);
void parDistanceUnit_pre_edit(Execution&);
void sync_parAbsMaxMessDist_displayed(Execution&);
void post_read_parStartMappingRecord(Execution&);
void parTagNumber_post_edit_action(Execution&);
void post_edit_parOperationCodeOffP(Execution&);
void method_reread_Reset(Execution&);
void method_reread_ClearLastError(Execution&);
void method_reread_AcknowledgeAlarm(Execution&);
void method_reread_DetectionWindow(Execution&);
void read_parMamFilterBorder_again(Execution&);
void m_CopyLocalToDevice_CustomerUnit(Execution&);
void m_CustomerUnit_CopyLocalToDevice(Execution&);

// units.cpp: unit conversion and derived values.
void syncParProcessConditionToParOutputDamping(Execution&);
void method_parDistanceUnit_offline(Execution&);
void parDistanceUnit_post_edit(Execution&);
void parAbsMaxMessDist_special_recalc(Execution&);
void post_edit_parLevelUllageMode_offline(Execution&);

// table_transfer.cpp: the linearisation table and its abort methods.
void abort_ReadTableFromDevice_StdLin(Execution&);
void ReadTableFromDevice_StdLin(Execution&);
void abort_WriteTableToDevice_StdLin(Execution&);
void WriteTableToDevice_StdLin(Execution&);

// hooks.cpp: configuration changed flag, restart, upload and download.
void Reset_Config_changed_Flag(Execution&);
void Restart_Device(Execution&);
void __QVR__ResetCCFMethod(Execution&);
void __QVR__init_download(Execution&);
void __QVR__init_upload(Execution&);
void __QVR__pre_download(Execution&);
void __QVR__post_download(Execution&);
void __QVR__pre_upload(Execution&);
void __QVR__post_upload(Execution&);

}  // namespace qvr::methods::bodies
