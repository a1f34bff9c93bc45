// The host's creatable classes (IHostObjectFactory): declared with every
// host interface in host/items.hpp.
#pragma once

#include "host/items.hpp"
