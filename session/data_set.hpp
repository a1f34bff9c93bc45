// Upload and download of a data set, as a configuration host offers them
// around the component's hooks.
//
// Upload: identify the device, run __QVR__init_upload, read every variable
// of the upload menu that the device carries, run __QVR__pre_upload (it
// reads the linearisation table) and __QVR__post_upload, and write the
// data set. Download: check the data set against the description (nothing
// is sent for a data set that fails), identify the device, run
// __QVR__init_download and __QVR__pre_download (each may stop the download
// through __QVR__abort_process), write every writable parameter of the set
// through its command and run __QVR__post_download (it writes the table and
// locks the device again).
//
// The data set (JSON):
//   {"format": "QVR data set", "version": 1,
//    "device": {"manufacturer_id", "device_type", "device_revision", "device_id"},
//    "values": {name: {"type", "value"}, ...},
//    "table": [{"level", "volume"} x 32]}
// Values are those of the upload menu's variables except the table lines,
// by name; the type is the variable's ("float", "integer", "unsigned",
// "enumerated", "bit-enumerated", "index", "text", "date"). A float is a
// JSON number (a single-precision value reads back bit for bit) or "nan",
// "inf", "-inf"; a text is a string; a date "YYYY-MM-DD". Variables the
// device does not carry (held by the host: the data set's access code
// parOperationCodeOffP among them) have the host's current values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hart/transport.hpp"
#include "host/component.hpp"
#include "refhost/host.hpp"
#include "session/cancel.hpp"
#include "session/table.hpp"

namespace qvr::session {

inline constexpr const char* kDataSetFormat = "QVR data set";
inline constexpr int kDataSetVersion = 1;

// Which kind of device: a data set belongs to one, a description describes
// one, a device is one.
struct Identity {
  std::int64_t manufacturerId = 0;
  std::int64_t deviceType = 0;
  std::int64_t deviceRevision = 0;
  bool operator==(const Identity&) const = default;
};
std::string describe(const Identity& identity);

// The device as the host knows it after command 0, and its unique id.
Identity identityOf(const refhost::Host& host);
std::int64_t deviceIdOf(const refhost::Host& host);

// The identity a component's server name carries: "QVR9A_0F_0401.dll" is
// manufacturer 0x9A, device type 0x0F, device revision 04 (then the
// description's own revision). Nothing for another form.
std::optional<Identity> identityFromServerName(const std::string& serverName);

// Where a long transfer is: `step` of its `of` parts done (a hook, a
// variable read or written, a table line), and what it is doing now.
struct TransferProgress {
  std::string what;   // "upload" or "download"
  std::string doing;  // in words: the hook or the variable in hand
  std::size_t step = 0;
  std::size_t of = 0;
};
// "upload: reading tag (3 of 180)", for a progress line.
std::string describe(const TransferProgress& progress);

// What upload and download need besides host, model and device.
struct TransferSettings {
  std::string uploadMenu;  // the menu of standard menu entry 1
  Identity description;    // the device the component describes
  bool showCodes = false;  // access codes in clear in the download report
  // Upload: the data set's access code (parOperationCodeOffP, the code a
  // download unlocks with); none keeps the host's value.
  std::optional<std::int64_t> dataSetCode;
  // Download: makes the line to a lost device again, so that a download
  // stopped midway can still restore the device; true when the device
  // answers again. None: a lost device stays lost.
  std::function<bool()> reconnect;
  // Told where a long transfer is, on the transfer's thread, before each
  // part.
  std::function<void(const TransferProgress&)> progress;
  // Asked before each exchange: a transfer that is cancelled stops there
  // (see upload and download for what it leaves behind). None: it runs to
  // its end.
  const Cancellation* cancel = nullptr;
};

// The download hooks' verdict: 0 goes on, any other value (an entry of its
// enumeration) stops the download.
inline constexpr const char* kAbortProcess = "__QVR__abort_process";

// The settings the component's identity gives: the upload menu (standard
// menu entry 1) and the device it describes (from its server name). Throws
// std::runtime_error when the server name does not tell the device.
TransferSettings transferSettingsOf(host::IKernelInformation& kernel);

// A data set file's JSON. Throws std::runtime_error when it cannot be read,
// DataSetRefused when it is not JSON (the checks are checkDataSet's).
nlohmann::json readDataSetFile(const std::string& path);

// The variable that holds a data set's access code.
inline constexpr const char* kDataSetCode = "parOperationCodeOffP";

// A data set's access code unlocks the device on a download (one of the
// user codes of the settings in force).
bool unlocks(std::int64_t code);

// The transfer could not be done; the message says why.
class TransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// What a download that stopped says when the device's access code was not
// confirmed restored ("restored": false).
inline constexpr const char* kMayBeLeftUnlocked =
    "the device's access code could not be restored: it may be left unlocked";

// The data set does not fit the description or the device.
class DataSetRefused : public TransferError {
 public:
  using TransferError::TransferError;
};
// An upload that was cancelled: it gives no data set.
class TransferCancelled : public TransferError {
 public:
  using TransferError::TransferError;
};

struct TableLine {
  double level = 0;
  double volume = 0;
};

// A data set that passed the checks.
struct DataSet {
  Identity device;
  std::int64_t deviceId = 0;
  refhost::Values values;        // in the upload menu's order
  std::vector<TableLine> table;  // 32 lines

  // The access code the data set carries, if it carries one.
  std::optional<std::int64_t> code() const;
  void setCode(std::int64_t code);
};

// Reads the device into a data set. The host's Init operations were done
// with model. Throws TransferError when the device is not the described one,
// a hook ends in abort or a variable cannot be read; TransferCancelled when
// settings.cancel was asked for (between exchanges, the hooks' too).
nlohmann::json upload(refhost::Host& host, host::IDDDataModel& model, hart::Transport& transport,
                      const TransferSettings& settings);

// The data set the host's current values make, as upload writes it, for
// the device given (a configuration opened offline is saved this way).
nlohmann::json dataSetOf(refhost::Host& host, const TransferSettings& settings, const Identity& device,
                         std::int64_t deviceId);

// Checks a data set: format and version, the device it belongs to, every
// value against its variable's type. Sends nothing; throws DataSetRefused.
DataSet checkDataSet(refhost::Host& host, const nlohmann::json& dataSet, const TransferSettings& settings);

// Whether a download of a data set holding the variable writes it (when the
// access code the device has during the download lets it): an entry of the
// upload menu that is not read-only there, a device variable (not one the
// host holds) carried by a write command.
bool downloadWrites(refhost::Host& host, const std::string& variable, bool readOnlyInMenu);

// Writes the data set into the device. Returns the report:
//   {"device", "hooks": [run reports], "reads", "writes": [...],
//    "written": [names the device took], "notWritten": [names it did not],
//    "refused": [names it refused],
//    "stopped"?: why the download ended early (the text of
//    __QVR__abort_process, a hook's abort, a device that stopped answering),
//    "restored"?: after a stop midway, whether the post-download hook put
//    the device's access code back (the device, read after the hook, holds
//    the code it had before: it is locked again),
//    "connectionLost"?: after a stop midway, the device is lost,
//    "cancelled"?: true when settings.cancel stopped it ("stopped" is then
//    kCancelledByUser)}
// A cancel is taken before the next exchange up to the post-download hook:
// in the init and pre-download hooks it ends the hook in abort (nothing is
// unlocked yet, nothing more is sent); among the writes it is a stop
// midway, and the post-download hook runs to its end to lock the device
// again.
// The data set's values are the host's from here on; only those the device
// took are marked as the device's.
// Throws DataSetRefused when the device is another than the data set's.
nlohmann::json download(refhost::Host& host, host::IDDDataModel& model, hart::Transport& transport,
                        const DataSet& dataSet, const TransferSettings& settings);

}  // namespace qvr::session
