// What a running device method may ask of the host (IDDMethodContext and
// IDDByteBuffer): declared with every host interface in host/items.hpp.
#pragma once

#include "host/items.hpp"
