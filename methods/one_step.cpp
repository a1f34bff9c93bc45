// Bodies of one step: copies between variables, the online flag and single
// re-reads of a device parameter after the host changed it.
#include "methods/bodies.hpp"

namespace qvr::methods::bodies {

namespace {

// copy destination <- source, then commit.
void copyAndSave(Execution& x, const char* destination, const char* source) {
  x.copy(destination, source);
  x.save();
}

}  // namespace

void address_post_edit_action(Execution& x) { copyAndSave(x, "parCommAddress", "polling_address"); }
void tag_post_edit_action(Execution& x) { copyAndSave(x, "parTagNumber", "tag"); }
void parTagNumber_post_edit_action(Execution& x) { copyAndSave(x, "tag", "parTagNumber"); }
void sync_parAbsMaxMessDist_displayed(Execution& x) {
  copyAndSave(x, "parAbsMaxMessDist_displayed", "parAbsMaxMessDist");
}
// Keeps the unit in force before the edit for parDistanceUnit_post_edit.
void parDistanceUnit_pre_edit(Execution& x) { copyAndSave(x, "parDistanceUnit_cache", "parDistanceUnit"); }
void m_CopyLocalToDevice_CustomerUnit(Execution& x) {
  copyAndSave(x, "parCustomerUnit", "parLocalCustomerUnit_StdLin");
}
void m_CustomerUnit_CopyLocalToDevice(Execution& x) {
  copyAndSave(x, "parLocalCustomerUnit_StdLin", "parCustomerUnit");
}

void setIsOnline(Execution& x) {
  x.assign("IsOnline", 1, Width::Int16);
  x.save();
}

void post_edit_parOperationCodeOffP(Execution& x) {
  x.deviceStatusHandling(255, 0);
  x.responseCodeHandling(0);
  copyAndSave(x, "parOperationCode", "parOperationCodeOffP");
}

// Re-reads of one device parameter by its index.
void method_reread_Reset(Execution& x) { x.readIndexParameter(35, Width::Int32); }             // parReset
void method_reread_ClearLastError(Execution& x) { x.readIndexParameter(111, Width::Int32); }   // parClearLastError
void method_reread_AcknowledgeAlarm(Execution& x) { x.readIndexParameter(68, Width::Int32); }  // parAcknowledgeAlarm
void method_reread_DetectionWindow(Execution& x) { x.readIndexParameter(965, Width::Int32); }  // parDetectionWindow
void read_parMamFilterBorder_again(Execution& x) { x.readIndexParameter(92, Width::Int32); }   // parMamFilterBorder

// During a download the host transfers the parameters itself; the maximum
// distance is read again only outside one.
void read_MaxDist(Execution& x) {
  if (x.intValue("DownloadActive") != 0) return;
  x.readIndexParameter(85, Width::Int32);  // parAbsMaxMessDist
}

// Command 174 without a transaction number: the host picks the transaction.
void post_read_parStartMappingRecord(Execution& x) {
  if (x.intValue("parStartMappingRecord") == 0) return;
  x.assign("variable_array_index", 2, Width::Int16);
  x.send(174);
}

}  // namespace qvr::methods::bodies
