// PLACEHOLDER: empty bodies until this group lands.
#include "methods/bodies.hpp"

namespace qvr::methods::bodies {

void Reset_Config_changed_Flag(Execution&) {}
void Restart_Device(Execution&) {}
void __QVR__ResetCCFMethod(Execution&) {}
void __QVR__init_download(Execution&) {}
void __QVR__init_upload(Execution&) {}
void __QVR__pre_download(Execution&) {}
void __QVR__post_download(Execution&) {}
void __QVR__pre_upload(Execution&) {}
void __QVR__post_upload(Execution&) {}

}  // namespace qvr::methods::bodies
