// PLACEHOLDER: empty bodies until this group lands.
#include "methods/bodies.hpp"

namespace qvr::methods::bodies {

void abort_ReadTableFromDevice_StdLin(Execution&) {}
void ReadTableFromDevice_StdLin(Execution&) {}
void abort_WriteTableToDevice_StdLin(Execution&) {}
void WriteTableToDevice_StdLin(Execution&) {}

}  // namespace qvr::methods::bodies
