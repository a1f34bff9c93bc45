// The declaration order of the menus, which is also the order of the
// dispatch, and the rows put into it by name.
#include "menus/catalogue.hpp"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "menus/menus.hpp"

namespace qvr::menus {

const std::vector<std::string>& names() {
  static const std::vector<std::string> order = {
      "DTM_DIAGNOSIS_MENU",
      "DTM_OCP_MENU",
      "__QVR__connection_menu",
      "menuObserveTrend",
      "CALIBRATION",
      "SAFETY_SETTINGS",
      "LINEARISATION",
      "EXTENDED_CALIBRATION",
      "OUTPUT",
      "DISPLAY",
      "SERVICE_MENU",
      "service_lv_0",
      "service_lv_1",
      "service_lv_2",
      "service_lv_3",
      "service_lv_4",
      "service_lv_5",
      "service_lv_6",
      "service_lv_7",
      "service_lv_8",
      "service_lv_9",
      "service_lv_12",
      "service_lv_13",
      "service_lv_15",
      "OPERATING_PARAMETER",
      "SYSTEM_PARAMETER",
      "matrix_parameters",
      "device_data",
      "hart_specific",
      "root_menu",
      "offline_root_menu",
      "upload_variables",
      "UploadMenuDTM",
      "OfflineMenuDTM",
      "CALIBRATION_OFFLINE",
      "SAFETY_SETTINGS_OFFLINE",
      "LINEARISATION_OFFLINE",
      "EXTENDED_CALIBRATION_OFFLINE",
      "OUTPUT_OFFLINE",
      "DISPLAY_OFFLINE",
      "SERVICE_MENU_OFFLINE",
      "service_lv_0_OFFLINE",
      "service_lv_1_OFFLINE",
      "service_lv_2_OFFLINE",
      "service_lv_3_OFFLINE",
      "service_lv_4_OFFLINE",
      "service_lv_5_OFFLINE",
      "service_lv_6_OFFLINE",
      "service_lv_7_OFFLINE",
      "service_lv_8_OFFLINE",
      "service_lv_9_OFFLINE",
      "service_lv_12_OFFLINE",
      "service_lv_13_OFFLINE",
      "service_lv_15_OFFLINE",
      "OPERATING_PARAMETER_OFFLINE",
      "SYSTEM_PARAMETER_OFFLINE",
      "menu_Diagnosis",
      "menu_Header",
      "menu_Print_Online",
      "menu_Print_Offline",
      "menu_Reset",
      "menu_Lock",
      "menu_Simulation",
      "LinMenu_00_00",
  };
  return order;
}

const std::vector<const MenuRow*>& rows() {
  static const std::vector<const MenuRow*> ordered = [] {
    std::unordered_map<std::string_view, const MenuRow*> byName;
    for (auto group : {onlineRows(), offlineRows(), auxiliaryRows()})
      for (const MenuRow& row : group)
        if (!byName.emplace(row.name, &row).second) throw std::logic_error("menu row twice: " + std::string(row.name));
    std::vector<const MenuRow*> result;
    for (const std::string& name : names()) {
      auto it = byName.find(name);
      if (it == byName.end()) throw std::logic_error("menu without a row: " + name);
      result.push_back(it->second);
    }
    return result;
  }();
  return ordered;
}

}  // namespace qvr::menus
