// PLACEHOLDER: empty bodies until this group lands.
#include "methods/bodies.hpp"

namespace qvr::methods::bodies {

void syncParProcessConditionToParOutputDamping(Execution&) {}
void method_parDistanceUnit_offline(Execution&) {}
void parDistanceUnit_post_edit(Execution&) {}
void parAbsMaxMessDist_special_recalc(Execution&) {}
void post_edit_parLevelUllageMode_offline(Execution&) {}

}  // namespace qvr::methods::bodies
