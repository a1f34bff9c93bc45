// The menu catalogue: the row groups, one per tree, and every row in
// declaration order.
#pragma once

#include <span>
#include <vector>

#include "menus/model.hpp"

namespace qvr::menus {

std::span<const MenuRow> onlineRows();     // the tree under root_menu
std::span<const MenuRow> offlineRows();    // the tree under offline_root_menu
std::span<const MenuRow> auxiliaryRows();  // the menus no tree menu opens

// Rows in declaration order (the order of names()). A name without a row
// throws std::logic_error when the catalogue is first built.
const std::vector<const MenuRow*>& rows();

}  // namespace qvr::menus
