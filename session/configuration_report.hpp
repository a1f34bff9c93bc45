// The configuration report a technician files: who the device is, its tag,
// every value of the upload menu with its unit (labels in the chosen
// language), the linearisation table's lines in use and when the report was
// made — as text for a terminal and as a printable HTML page. Only what the
// device gave is shown as a value: everything else is "not read", and the
// caller learns which (`notRead`) to say so and fail.
//
// The report is made from the host's values; reading them from the device
// is the caller's (the command line reads each value, the page reads what
// it has not read yet in its session).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refhost/host.hpp"
#include "session/data_set.hpp"

namespace qvr::session {

// The device as the report names it.
struct ReportDevice {
  std::string manufacturer;  // the maker's name the component gives
  std::string name;          // the device's name the component gives
  std::int64_t manufacturerId = 0;
  std::int64_t deviceType = 0;
  std::int64_t deviceRevision = 0;
  std::int64_t deviceId = 0;  // the device's unique id
};

// The report's device: the identity command 0 gave (or a data set's,
// offline) with the names the component gives.
ReportDevice reportDevice(const Identity& identity, std::int64_t deviceId, std::string manufacturer, std::string name);

struct ReportValue {
  std::string name;   // the variable
  std::string label;  // in the report's language
  std::string value;  // display format and enumeration text; kNotRead when not read
  std::string unit;
  bool read = true;
};

struct ReportLine {
  std::size_t line = 0;  // from 1
  std::string level, volume;
};

struct ConfigurationReport {
  ReportDevice device;
  std::string tag;          // kNotRead when not read
  std::string made;         // date and time the report was made
  std::string offlineFile;  // the configuration opened offline the values are from; empty: the device
  std::string lang = "en";  // the language of the report's own words and of the labels
  std::vector<ReportValue> values;
  bool tableRead = false;
  std::vector<ReportLine> table;  // the lines in use, when read
  std::string levelUnit, volumeUnit;

  // The variables not read (the table as "table" when it was not read).
  std::vector<std::string> notRead() const;
};

// Whether the host holds the device's value of a variable (the caller's
// session decides: read from the device in this session, or a value the
// host keeps of its own such as a data set's access code).
using ValueGiven = std::function<bool(const std::string& variable)>;

// The report of the host's values: every variable of `uploadMenu` except the
// table's lines, in menu order, shown when `given` says so; the table's
// lines in use when `tableGiven`. Access codes show as "***". The values are
// the device's, or those of `offlineFile` when a configuration was opened
// offline.
ConfigurationReport configurationReport(refhost::Host& host, const std::string& uploadMenu, const std::string& lang,
                                        const ValueGiven& given, bool tableGiven, const ReportDevice& device,
                                        const std::string& made, const std::string& offlineFile = "");

// The number of lines in use of a table: up to the last line that holds
// anything (a first line of 0 / 0 is in use when later lines are).
std::size_t tableLinesInUse(const std::vector<std::pair<double, double>>& lines);

// "2026-12-13 17:40:05 +0100": local date and time with the offset from UTC.
std::string reportTime(std::chrono::system_clock::time_point when);

std::string reportText(const ConfigurationReport& report);
// A whole HTML document, printable; every text from the device escaped.
std::string reportHtml(const ConfigurationReport& report);

// `text` with & < > " ' as HTML character references.
std::string escapeHtml(const std::string& text);

}  // namespace qvr::session
