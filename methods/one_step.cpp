// PLACEHOLDER: empty bodies until this group lands.
#include "methods/bodies.hpp"

namespace qvr::methods::bodies {

void address_post_edit_action(Execution&) {}
void tag_post_edit_action(Execution&) {}
void setIsOnline(Execution&) {}
void read_MaxDist(Execution&) {}
void parDistanceUnit_pre_edit(Execution&) {}
void sync_parAbsMaxMessDist_displayed(Execution&) {}
void post_read_parStartMappingRecord(Execution&) {}
void parTagNumber_post_edit_action(Execution&) {}
void post_edit_parOperationCodeOffP(Execution&) {}
void method_reread_Reset(Execution&) {}
void method_reread_ClearLastError(Execution&) {}
void method_reread_AcknowledgeAlarm(Execution&) {}
void method_reread_DetectionWindow(Execution&) {}
void read_parMamFilterBorder_again(Execution&) {}
void m_CopyLocalToDevice_CustomerUnit(Execution&) {}
void m_CustomerUnit_CopyLocalToDevice(Execution&) {}

}  // namespace qvr::methods::bodies
