// parLevelUllageMode: what the device measures and in which unit.
#pragma once

#include <cstdint>

namespace qvr::methods {

inline constexpr std::int32_t kLevelInCustomerUnit = 0;
inline constexpr std::int32_t kLevelInDistanceUnit = 1;
inline constexpr std::int32_t kUllageInCustomerUnit = 2;
inline constexpr std::int32_t kUllageInDistanceUnit = 3;

}  // namespace qvr::methods
