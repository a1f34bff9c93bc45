// qvrdd: inspects the device description component without a host. It
// loads the component library like a host, declares everything into a fresh
// reference host and prints what the component answers as JSON.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "qvrdd/interrupt.hpp"
#include "qvrdd/overview.hpp"
#include "qvrdd/report.hpp"
#include "qvrdd/serve.hpp"
#include "qvrdd/ui.hpp"
#include "qvrdd/version.hpp"
#include "refhost/host.hpp"
#include "refhost/json.hpp"
#include "refhost/langtext.hpp"
#include "session/assignments.hpp"
#include "session/component_library.hpp"
#include "session/data_set.hpp"
#include "session/exchange.hpp"
#include "session/exchange_json.hpp"
#include "session/items.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/scan.hpp"
#include "session/text_output.hpp"
#include "session/tree.hpp"
#include "session/variables.hpp"
#include "simulator/simulator.hpp"
#include "support/settings.hpp"

namespace {

using nlohmann::json;
using qvr::refhost::Host;

// What `qvrdd` alone prints: where to start.
constexpr const char* kUsage =
    "qvrdd: inspects the device description component and talks to the device as a host does\n"
    "usage: qvrdd [OPTIONS] VERB [ARGS]   (qvrdd --help lists every verb, qvrdd VERB --help its options)\n"
    "\n"
    "examples (the device is the simulated transmitter unless --device says otherwise):\n"
    "  qvrdd overview                           the device and its basic setup, for a first look\n"
    "  qvrdd read parTankShape --format text    read a value from the device\n"
    "  qvrdd tree --lang de                     the menu tree in German\n"
    "  qvrdd report --format html > report.html the configuration report to file or print\n";

// Exit code 1 covers everything that went wrong after the command line was accepted: any exception
// other than UsageError, a failed exchange, a stopped or partial download, a device that did not
// identify itself. Code 2 means the command line itself was wrong.
constexpr int kHostFailure = 1;
constexpr int kUsageError = 2;

// Thrown for input the user can correct. main catches it before the generic std::exception handler
// and maps it to kUsageError instead of kHostFailure.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One struct for every subcommand. CLI11 writes straight into it, and only the chosen subcommand's
// options are filled. Some fields are shared: name is the method, variable, command or item name
// depending on the verb; names holds variable names or VAR=VALUE assignments; listen serves both
// serve and ui.
struct Options {
  std::string library = qvr::tool::ComponentLibrary::defaultPath();
  std::string settings;
  std::vector<std::string> sets;
  std::vector<std::string> missing;
  std::vector<std::string> dropElements;
  std::vector<std::string> dropMembers;
  std::string lang;
  bool trace = false;
  bool offline = false;
  qvr::tool::DeviceOptions device;
  std::vector<std::string> deviceCodes;  // --device-code LEVEL=CODE, the simulator's own
  // -1 stands for the command's first transaction, as the --trans help says; it is passed on
  // unchanged to send.
  std::int32_t transaction = -1;
  std::vector<std::string> names;
  std::uint16_t port = 5094;
  std::string listen = "127.0.0.1";
  bool tcp = false;
  bool asJson = false;
  std::string menu;
  bool validity = false;
  // A negative kind means no filter: the items verb filters only when kind >= 0.
  int kind = -1;
  std::string name;
  std::vector<std::string> answers;
  int abortAt = 0;  // 0: none
  bool showCodes = false;
  std::string dataSetFile;
  std::string webRoot;
  std::uint16_t uiPort = 8080;
  bool still = false;
  // Not bound to any option. main sets it after parsing from the count of --device, and only the
  // ui verb reads it.
  bool deviceGiven = false;
  bool quiet = false;
  std::string addresses;  // scan: polling addresses "A-B"
  qvr::tool::SerialServeOptions serial;
  qvr::tool::HartIpServeOptions hartIp;
  std::string format = "json";        // or "text", for a person
  std::string reportFormat = "text";  // report: or "html", to file or print
  // Only "text" switches to human output; anything else, including the default "json", prints
  // JSON. The report verb uses reportFormat instead.
  bool text() const { return format == "text"; }
  // Falls back to "en". Some paths test lang.empty() themselves to the same effect, while
  // addLanguage at the end of run is called only when --lang was actually given.
  std::string language() const { return lang.empty() ? "en" : lang; }
};

// A null picture becomes JSON null, so the key is always present. Only the dimensions are
// reported, never pixel data.
json pictureJson(const qvr::host::Ptr<qvr::host::Picture>& p) {
  if (!p) return nullptr;
  return {{"width", p->width}, {"height", p->height}, {"bitsPerPixel", p->bitsPerPixel}};
}

// Asks StdMenuEntry for every id from -1 to 14, which is 16 entries keyed by their decimal string
// ("-1" … "14"). ExtMenuEntry is asked for index 0 only.
json identity(qvr::host::IKernelInformation& k) {
  json menus = json::object();
  for (int id = -1; id <= 14; ++id) menus[std::to_string(id)] = k.StdMenuEntry(id);
  return {{"DeviceName", k.DeviceName()},
          {"ManufacturerName", k.ManufacturerName()},
          {"ServerName", k.ServerName()},
          {"GetLocalVersion", k.GetLocalVersion()},
          {"DeviceDescription", k.DeviceDescription()},
          {"ServerPath", k.ServerPath()},
          {"ExternalHelpFile", k.ExternalHelpFile()},
          {"ExtMenuEntry", k.ExtMenuEntry(0)},
          {"StdMenuEntry", menus},
          {"DeviceIcon", pictureJson(k.DeviceIcon())},
          {"ManufacturerIcon", pictureJson(k.ManufacturerIcon())}};
}

// Must run before createDataModel and initAll, so that the component's Init calls already see the
// given values, missing names and dropped elements or members. The first malformed entry throws,
// and entries before it have already been applied to the host.
void applyState(Host& host, const Options& o) {
  for (const auto& s : o.sets) {
    auto assignment = qvr::tool::parseAssignment(s);
    if (!assignment) throw UsageError("malformed --set '" + s + "': expected VAR=VALUE");
    host.setValue(assignment->first, assignment->second);
  }
  for (const auto& m : o.missing) host.missing.insert(m);
  for (const auto& d : o.dropElements) {
    auto element = qvr::tool::parseElement(d);
    if (!element) throw UsageError("malformed --drop-element '" + d + "': expected ARRAY:INDEX");
    host.droppedElements.insert(*element);
  }
  for (const auto& d : o.dropMembers) {
    auto member = qvr::tool::parseMember(d);
    if (!member) throw UsageError("malformed --drop-member '" + d + "': expected COLLECTION:MEMBER");
    host.droppedMembers.insert(*member);
  }
}

// The device of run, upload and download: identified and attached to the
// host's method runs. Without a device (--device none) methods run offline.
bool connect(Host& host, qvr::session::Device& device, const Options& o) {
  // With no transport (--device none) nothing is identified or attached. Returning true keeps
  // methodRun from counting this as a failed identification.
  if (!device.transport()) return true;
  const auto identified = device.identify(host);
  // A failed identification is reported but not fatal. The device is still attached below, and the
  // false return later turns into exit code 1.
  if (!identified.ok()) std::cerr << "qvrdd: " << identified.message << "\n";
  // A method speaks the device-specific commands of the device described.
  if (identified.ok() && !identified.described() && !o.device.force)
    throw std::runtime_error("not run: " + identified.notDescribed +
                             "; methods go only to the device the description is for (--force runs it anyway)");
  // Reached both after a successful identification and after a failed one; the not-described case
  // without --force has already thrown.
  qvr::session::attach(host, *device.transport());
  return identified.ok();
}

// The simulator's access codes: the factory's, changed by --device-code.
qvr::simulator::AccessCodes deviceCodes(const Options& o) {
  // Starts from the default-constructed codes and applies each --device-code in the order given,
  // so a later code for the same level overrides an earlier one. A rejected value becomes a
  // UsageError, and its message gets a "--" prefix.
  qvr::simulator::AccessCodes codes;
  for (const auto& written : o.deviceCodes) {
    try {
      qvr::simulator::setAccessCode(codes, written);
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string("--") + e.what());
    }
  }
  return codes;
}

// Gives the in-process simulator the codes of --device-code.
void useDeviceCodes(qvr::session::Device& device, const Options& o) {
  // With no --device-code nothing is checked, so non-simulated devices pass through untouched.
  if (o.deviceCodes.empty()) return;
  if (!device.simulator()) throw UsageError("--device-code is for the simulator (--device sim)");
  device.simulator()->setAccessCodes(deviceCodes(o));
}

// What the line could not set up as asked, said once.
void sayNote(const qvr::session::Device& device) {
  // Printed to standard error, and only when the device left a note.
  if (!device.note().empty()) std::cerr << "qvrdd: note: " << device.note() << "\n";
}

// The kind of device the component describes, from its server name.
qvr::session::Identity describedDevice(const qvr::tool::ComponentLibrary& library) {
  // Creates a fresh KernelInformation on every call and keeps only the identity of its transfer
  // settings.
  return qvr::session::transferSettingsOf(*library.createKernelInformation()).description;
}

// Progress of long operations on standard error, when that is a terminal
// a person watches (and not --quiet): one line, rewritten in place.
class Progress {
 public:
  // On only if --quiet is absent and file descriptor 2 is a terminal. With standard error
  // redirected to a file or pipe, every call becomes a no-op.
  explicit Progress(bool quiet) : on_(!quiet && ::isatty(2) == 1) {}
  ~Progress() { clear(); }
  void clear() {
    // "\r\033[K" returns the cursor to column 0 and erases to the end of the line, so the next
    // output starts on a clean line. The destructor calls this too.
    if (shown_) std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Each message overwrites the previous one on the same line rather than scrolling.
  void say(const std::string& text) {
    if (!on_) return;
    std::cerr << "\r\033[K" << text << std::flush;
    shown_ = true;
  }
  // Every exchange a method makes on the host.
  void watch(Host& host) {
    if (!on_) return;
    host.methods.observe = [this](const qvr::refhost::MethodEvent& event) {
      if (const auto* e = std::get_if<qvr::refhost::ExchangeEvent>(&event))
        say(e->method + ": exchange " + std::to_string(e->number) + " (command " + std::to_string(e->command) + ")");
    };
  }

 private:
  bool on_;
  bool shown_ = false;
};

// The code a data set carries: --set parOperationCodeOffP=…, else the user
// code of the settings in force.
std::int64_t dataSetCode(const Host& host, const Options& o) {
  // The first --set that names the data set code decides, and later ones are never looked at. A
  // value that did not parse as a whole number is a usage error, not a fallback to the settings.
  for (const auto& s : o.sets)
    if (auto assignment = qvr::tool::parseAssignment(s);
        assignment && assignment->first == qvr::session::kDataSetCode) {
      if (const auto* code = std::get_if<std::int64_t>(&assignment->second)) return *code;
      throw UsageError("--set " + std::string(qvr::session::kDataSetCode) + " takes a whole number");
    }
  (void)host;
  // Without such a --set, the data set carries the first user code of the settings in force, which
  // may come from --settings.
  return qvr::support::accessCodes()->user.front();
}

// True for any --set naming the code, whatever its value. Malformed assignments are skipped here,
// because applyState has already rejected them before transfer runs.
bool codeGiven(const Options& o) {
  for (const auto& s : o.sets)
    if (auto assignment = qvr::tool::parseAssignment(s); assignment && assignment->first == qvr::session::kDataSetCode)
      return true;
  return false;
}

// The component's own transfer settings, plus whether access codes are shown or masked.
qvr::session::TransferSettings transferSettings(const qvr::tool::ComponentLibrary& library, const Options& o) {
  auto settings = qvr::session::transferSettingsOf(*library.createKernelInformation());
  settings.showCodes = o.showCodes;
  return settings;
}

// Answers are queued in command-line order. An abortAt of 0 leaves RunOptions' own default,
// meaning no forced abort. The method name is checked before any device is built, so a typo never
// touches the device.
int methodRun(Host& host, qvr::host::IDDDataModel& model, const qvr::tool::ComponentLibrary& library,
              const Options& o) {
  qvr::session::RunOptions options;
  for (const auto& a : o.answers) options.answers.push_back(qvr::session::parseAnswer(a));
  if (o.abortAt > 0) options.abortAt = o.abortAt;
  options.showCodes = o.showCodes;
  options.trace = o.trace;
  if (!host.method(o.name)) throw UsageError("not a method of this device: " + o.name);
  qvr::session::Device device(o.device);
  useDeviceCodes(device, o);
  sayNote(device);
  // Set before connect so that identify can tell whether the device is the kind the component
  // describes.
  device.expect(describedDevice(library));
  const bool identified = connect(host, device, o);
  json out;
  {
    Progress progress(o.quiet);
    progress.watch(host);
    out = qvr::session::runMethod(host, model, o.name, options);
    host.methods.observe = nullptr;
  }
  // Without a device (--device none) no exchange was meant to reach one.
  const std::string failed = device.transport() ? qvr::session::failedExchange(out) : "";
  std::cout << (o.text() ? qvr::session::runText(out, failed) : out.dump(2) + "\n");
  if (!failed.empty()) std::cerr << "qvrdd: " << failed << "\n";
  // Exit 1 if the run result holds an "error", an exchange failed on a real device, or
  // identification failed.
  return out.contains("error") || !failed.empty() || !identified ? kHostFailure : 0;
}

int transfer(const std::string& command, Host& host, qvr::host::IDDDataModel& model,
             const qvr::tool::ComponentLibrary& library, const Options& o) {
  auto settings = transferSettings(library, o);
  // Ctrl-C stops the transfer between exchanges, not in the middle of one.
  qvr::session::Cancellation cancel;
  // Lives until transfer returns. SIGINT and SIGTERM only set the cancellation until then, and the
  // previous handlers come back when it goes out of scope.
  const qvr::tool::InterruptCancels interrupts(cancel);
  settings.cancel = &cancel;
  std::optional<qvr::session::DataSet> set;
  // For a download, the file is read and checked against the host before any device is created, so
  // a bad file fails without traffic.
  if (command == "download") {
    // Checked before anything is sent.
    set = qvr::session::checkDataSet(host, qvr::session::readDataSetFile(o.dataSetFile), settings);
    // A --set code replaces the file's code. Without one, the file's own code stays.
    if (codeGiven(o)) set->setCode(dataSetCode(host, o));
    // A data set whose code does not unlock the device would be refused by
    // the download hook after the device was already talked to.
    if (!qvr::session::unlocks(set->code().value_or(0)))
      throw qvr::session::DataSetRefused("data set refused: its access code (" +
                                         std::string(qvr::session::kDataSetCode) +
                                         ") does not unlock the device; give the code with --set " +
                                         qvr::session::kDataSetCode + "=CODE or write it into the file");
  }
  qvr::session::Device device(o.device);
  useDeviceCodes(device, o);
  sayNote(device);
  // This check comes after the data set checks, so a bad file is reported even when no device is
  // usable.
  if (!device.transport()) throw UsageError(command + " needs a device: leave --device at sim or give hart-ip://...");
  Progress progress(o.quiet);
  progress.watch(host);
  // The lambda holds progress by reference. That is valid because the upload and download calls
  // below finish before progress leaves scope.
  settings.progress = [&progress](const qvr::session::TransferProgress& at) {
    progress.say(qvr::session::describe(at));
  };
  // No data set means upload. The uploaded set is stamped with the --set code or the settings'
  // first user code.
  if (!set) {
    settings.dataSetCode = dataSetCode(host, o);
    const json uploaded = qvr::session::upload(host, model, *device.transport(), settings);
    progress.clear();
    std::cout << (o.text() ? qvr::session::dataSetText(host, uploaded, o.language(), o.showCodes)
                           : uploaded.dump(2) + "\n");
    return 0;
  }
  // Only downloads may reconnect; the callback re-identifies the same Device against the host.
  settings.reconnect = [&] { return device.reconnect(host).ok(); };
  const json report = qvr::session::download(host, model, *device.transport(), *set, settings);
  progress.clear();
  // The report is printed even when the download stopped, so what was written is visible on
  // standard output.
  std::cout << report.dump(2) << "\n";
  // A stopped download always exits 1. If the report also says "restored" is false, the user is
  // warned that the device may still be unlocked.
  if (report.contains("stopped")) {
    std::cerr << "qvrdd: download stopped: " << report["stopped"].get<std::string>() << "\n";
    if (report.contains("restored") && !report["restored"].get<bool>())
      std::cerr << "qvrdd: " << qvr::session::kMayBeLeftUnlocked << "\n";
    return kHostFailure;
  }
  // nlohmann's non-const operator[] inserts null for a missing key, and null counts as empty, so a
  // report without "notWritten" counts as fully written.
  if (!report["notWritten"].empty()) {
    std::cerr << "qvrdd: download finished, but the device did not take " << report["notWritten"].dump() << "\n";
    return kHostFailure;
  }
  return 0;
}

// `var --format text`: the attributes, or the validity, for a person. The
// value is the host's own only when --set gave it.
std::string variableText(Host& host, const std::string& name, const json& item, const Options& o) {
  // Prints "unknown" when the item carries no "Valid" key.
  if (o.validity)
    return name + "  valid: " + (item.contains("Valid") ? (item["Valid"].get<bool>() ? "yes" : "no") : "unknown") +
           "\n";
  // The last flag is true only if the host holds its own value for the name, which happens only
  // through --set.
  return qvr::session::variableText(host, name, host.values().count(name) > 0, o.language());
}

// The library is loaded before anything else, so every verb, including identity, fails early on a
// bad --library path.
int run(const std::string& command, const Options& o) {
  qvr::tool::ComponentLibrary library(o.library);
  // The settings file must be a regular file. The host's copy is loaded first and the library's
  // second, and a failure of the first skips the second. why is filled only by the host side.
  if (!o.settings.empty()) {
    if (!std::filesystem::is_regular_file(o.settings))
      throw UsageError("cannot use settings file " + o.settings + ": not a file");
    std::string why;
    // The host's own checks (a data set's code) follow the same settings
    // as the component it loaded.
    if (!qvr::support::useSettingsFile(o.settings, &why) || !library.useSettingsFile(o.settings))
      throw UsageError(why.empty() ? "cannot use settings file " + o.settings : "cannot use " + why);
  }
  // identity, serve and ui need no reference host and return before one is built.
  if (command == "identity") {
    const json id = identity(*library.createKernelInformation());
    std::cout << (o.text() ? qvr::session::identityText(id) : id.dump(2) + "\n");
    return 0;
  }
  // deviceCodes(o) runs even without --device-code and then gives the factory codes.
  if (command == "serve") return qvr::tool::serve(o.device, o.listen, o.port, o.serial, deviceCodes(o), o.hartIp);
  if (command == "ui") {
    qvr::tool::UiOptions ui{o.library, o.settings, o.device, o.deviceGiven, o.dataSetFile,
                            o.webRoot, o.listen,   o.uiPort, o.still};
    // The ui takes its data set only through dataSetFile, so the simulator start-values field is
    // emptied.
    ui.device.dataSet.clear();
    if (!o.deviceCodes.empty()) {
      // Without --device a data set is opened offline: no simulator.
      if (o.device.device != "sim" || (!o.dataSetFile.empty() && !o.deviceGiven))
        throw UsageError("--device-code is for the simulator (--device sim)");
      ui.deviceCodes = deviceCodes(o);
    }
    return qvr::tool::ui(ui);
  }
  // Each remaining verb gets a fresh host, with the command-line state applied before the data
  // model is created and every Init is run.
  Host host;
  applyState(host, o);
  auto model = library.createDataModel(host.factory());
  host.initAll(*model);
  json out;
  if (command == "items") {
    out = qvr::refhost::itemsJson(host);
    // Compares each item's "kind" with the integer given. Items without a matching kind are
    // dropped from "items", and the other keys of out are kept.
    if (o.kind >= 0) {
      json filtered = json::array();
      for (const auto& item : out["items"])
        if (item["kind"] == o.kind) filtered.push_back(item);
      out["items"] = filtered;
    }
  } else if (command == "var") {
    out = qvr::tool::variableItem(host, *model, o.name, o.validity, o.trace);
    if (o.text()) {
      std::cout << variableText(host, o.name, out, o);
      return 0;
    }
  } else if (command == "tree") {
    // Precedence is --menu, then --offline (offline_root_menu), then root_menu.
    const std::string root = !o.menu.empty() ? o.menu : o.offline ? "offline_root_menu" : "root_menu";
    if (!host.menu(root)) throw UsageError("not a declared menu: " + root);
    const json tree = qvr::tool::menuTree(host, root, o.lang.empty() ? "en" : o.lang);
    // Unlike the other verbs, tree prints text by default and JSON only with --json.
    if (o.asJson)
      std::cout << tree.dump(2) << "\n";
    else
      std::cout << qvr::tool::menuTreeText(tree);
    return 0;
  } else if (command == "run") {
    return methodRun(host, *model, library, o);
  } else if (command == "upload" || command == "download") {
    return transfer(command, host, *model, library, o);
  } else if (command == "send" || command == "read" || command == "write") {
    // send, read and write share this setup: a usable transport, the expected description, then
    // identify, whose result is kept rather than thrown.
    qvr::tool::Device device(o.device);
    useDeviceCodes(device, o);
    sayNote(device);
    if (!device.transport()) throw UsageError(command + " needs a device: leave --device at sim or give hart-ip://...");
    qvr::hart::Transport& transport = *device.transport();
    device.expect(describedDevice(library));
    json identified = qvr::tool::identify(host, device);
    std::set<std::string> tried;  // what need not be read again
    if (command == "send") {
      out = qvr::tool::send(host, transport, o.name, o.transaction, o.lang.empty() ? "en" : o.lang);
    } else {
      out = json::array();
      // Names are handled in order. A malformed assignment throws after earlier writes have
      // already reached the device.
      for (const auto& n : o.names) {
        if (command == "write") {
          auto assignment = qvr::tool::parseAssignment(n);
          if (!assignment) throw UsageError("malformed '" + n + "': expected VAR=VALUE");
          out.push_back(
              qvr::tool::writeVariable(host, transport, assignment->first, assignment->second, o.showCodes, tried));
        } else {
          out.push_back(qvr::tool::readVariable(host, transport, n, o.showCodes, tried));
        }
      }
    }
    // A person sees each value with its unit: the unit variables first.
    if (o.text())
      for (const auto& result : out) qvr::session::readUnit(host, transport, result.value("variable", ""), tried);
    // Computed before out may be wrapped below, so it looks at the bare result list.
    const bool failed = qvr::tool::anyFailed(out) || identified.contains("failed");
    // A device that did not identify itself, or one of another kind, is
    // said first.
    if (identified.contains("failed") || !identified["described"].get<bool>())
      out = {{"identify", identified}, {"result", out}};
    std::cout << (o.text() ? qvr::session::transfersText(host, out, o.language(), o.showCodes) : out.dump(2) + "\n");
    return failed ? kHostFailure : 0;
  } else if (command == "scan") {
    qvr::tool::Device device(o.device);
    useDeviceCodes(device, o);
    sayNote(device);
    // scan needs a link, not a transport; polling addresses are tried below the transport level.
    if (!device.link()) throw UsageError("scan needs a device: leave --device at sim or give hart-ip://...");
    qvr::session::ScanRange range;
    // The range is parsed only when --addresses was given; otherwise ScanRange keeps its default.
    // A bad range text becomes a usage error.
    try {
      if (!o.addresses.empty()) range = qvr::session::parseScanRange(o.addresses);
    } catch (const std::invalid_argument& e) {
      throw UsageError(e.what());
    }
    Progress progress(o.quiet);
    const json found = qvr::session::scan(host, *device.link(), describedDevice(library), range,
                                          [&progress](const std::string& text) { progress.say(text); });
    progress.clear();
    std::cout << (o.text() ? qvr::session::scanText(found) : found.dump(2) + "\n");
    // An empty result is a failure, and the message names the range that was polled.
    if (!found.empty()) return 0;
    std::cerr << "qvrdd: no device answered at polling addresses " << range.first << "-" << range.last << "\n";
    return kHostFailure;
  } else if (command == "overview") {
    qvr::tool::Device device(o.device);
    useDeviceCodes(device, o);
    sayNote(device);
    device.expect(describedDevice(library));
    // Defaults to the basic setup menu. Unlike report, overview does not demand a transport before
    // it starts.
    const std::string menu = o.menu.empty() ? qvr::tool::kBasicSetupMenu : o.menu;
    if (!host.menu(menu)) throw UsageError("not a declared menu: " + menu);
    return qvr::tool::overview(host, device, o.device.device, identity(*library.createKernelInformation()), menu,
                               o.language(), std::cout)
               ? 0
               : kHostFailure;
  } else if (command == "report") {
    qvr::tool::Device device(o.device);
    useDeviceCodes(device, o);
    sayNote(device);
    if (!device.transport()) throw UsageError("report needs a device: leave --device at sim or give hart-ip://...");
    device.expect(describedDevice(library));
    Progress progress(o.quiet);
    // The report signals the end of its progress with an empty text, which clears the line instead
    // of showing an empty one.
    qvr::tool::ReportOptions options{o.reportFormat, o.language(), o.device.force,
                                     [&progress](const std::string& text) {
                                       if (text.empty())
                                         progress.clear();
                                       else
                                         progress.say(text);
                                     }};
    return qvr::tool::report(host, *model, *library.createKernelInformation(), device, options, std::cout, std::cerr)
               ? 0
               : kHostFailure;
  } else if (command == "dump") {
    out = qvr::refhost::dumpJson(host, *model);
  } else {
    // Every verb not matched above (cmd, menu, array, collection, relation) goes here by its name.
    out = qvr::tool::itemOfKind(command, host, *model, o.name, o.trace);
  }
  // Extra language texts are added only when --lang was given explicitly, so default JSON stays
  // free of them.
  if (!o.lang.empty()) qvr::refhost::addLanguage(out, o.lang);
  std::cout << out.dump(2) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Inspect the Vantorel M device description component without a host"};
  // Exactly one subcommand is required, which lets main read front() after parsing.
  app.require_subcommand(1, 1);
  Options o;
  // versionText receives o.library, so the component version reported comes from the library the
  // options point at.
  app.set_version_flag(
      "--version", [&o] { return qvr::tool::versionText(o.library); },
      "print the tool's and the component's versions and exit");
  app.add_option("--library", o.library, "component library to load");
  app.add_option("--settings", o.settings, "settings file with the access codes");
  app.add_option("--device", o.device.device,
                 "the device: sim (in process), none, hart-ip://HOST[:PORT] or serial:PATH[?options]");
  app.add_flag("--udp", o.device.udp, "HART-IP over UDP instead of TCP");
  // Values outside 0–20 are rejected by CLI11 during parsing and end in exit code 2.
  app.add_option("--retries", o.device.retries, "how often a request without a valid answer goes again (default 3)")
      ->check(CLI::Range(0, 20));
  app.add_flag("--quiet", o.quiet, "no progress on standard error");
  app.add_flag("--force", o.device.force,
               "send every command to a device the description is not for (else only the universal ones)");
  // --device, --udp, --retries and --quiet are taken after the subcommand too.
  app.fallthrough();

  // These lambdas attach the same options to several subcommands, all bound to the same Options
  // fields. allow_extra_args(false) makes each --set, --missing, --drop-element or --drop-member
  // take one value, so the option is repeated for more.
  auto addState = [&](CLI::App* sub) {
    sub->add_option("--set", o.sets, "give a variable its current value first: VAR=VALUE")->allow_extra_args(false);
    sub->add_option("--missing", o.missing, "the kernel gives no object for this name")->allow_extra_args(false);
  };
  auto addDrops = [&](CLI::App* sub) {
    sub->add_option("--drop-element", o.dropElements, "the kernel gives no element at ARRAY:INDEX")
        ->allow_extra_args(false);
    sub->add_option("--drop-member", o.dropMembers, "the kernel gives no member COLLECTION:MEMBER")
        ->allow_extra_args(false);
  };
  auto addLang = [&](CLI::App* sub) {
    // Both addLang and addTextLang bind o.lang; they differ only in help text, because some verbs
    // use the language for texts of the description and others only for text output.
    sub->add_option("--lang", o.lang, "also show every text in this language: en de fr es it nl kt")
        ->check(CLI::IsMember(qvr::refhost::languageCodes()));
  };
  auto addFormat = [&](CLI::App* sub) {
    sub->add_option("--format", o.format, "json (default, for scripts) or text (for a person)")
        ->check(CLI::IsMember({"json", "text"}));
  };
  // For the verbs whose JSON has no texts of the description, only the
  // text a person reads takes a language.
  auto addTextLang = [&](CLI::App* sub) {
    sub->add_option("--lang", o.lang, "the language of labels and values with --format text (default en)")
        ->check(CLI::IsMember(qvr::refhost::languageCodes()));
  };
  addFormat(app.add_subcommand("identity", "what KernelInformation answers"));
  auto* items = app.add_subcommand("items", "declared items after every Init operation");
  items->add_option("--kind", o.kind, "only items of this kind");
  auto* var = app.add_subcommand("var", "a variable's attributes after ComputeVarAttrs");
  var->add_option("NAME", o.name, "variable name")->required();
  var->add_flag("--trace", o.trace, "add every host call in order");
  var->add_flag("--validity", o.validity, "print what ComputeVarValidity returns");
  addState(var);
  addDrops(var);
  addLang(var);
  addFormat(var);
  // All five item verbs share o.name and o.trace, and the verb's name later picks the item kind in
  // itemOfKind.
  for (const auto& [kind, what] : std::vector<std::pair<std::string, std::string>>{
           {"cmd", "a command's number, operation, transactions and response codes after ComputeCmdAttrs"},
           {"menu", "a menu's label and entries after ComputeMenuAttrs"},
           {"array", "an item array's label and elements after ComputeArrayAttrs"},
           {"collection", "a collection's label and members after ComputeCollectionAttrs"},
           {"relation", "a refresh or unit relation's lists after ComputeRefreshSpecifier / ComputeUnitSpecifier"}}) {
    auto* sub = app.add_subcommand(kind, what);
    sub->add_option("NAME", o.name, "item name")->required();
    sub->add_flag("--trace", o.trace, "add every host call in order");
    addState(sub);
    addDrops(sub);
    addLang(sub);
  }
  auto* tree = app.add_subcommand("tree", "the menu tree as a host shows it, with the labels in one language");
  tree->add_flag("--offline", o.offline, "start from offline_root_menu instead of root_menu");
  tree->add_option("--menu", o.menu, "start from this menu");
  tree->add_flag("--json", o.asJson, "the same tree as JSON");
  addState(tree);
  addDrops(tree);
  addLang(tree);
  // --data-set here fills o.device.dataSet, the simulator's start values, while ui binds its own
  // --data-set to dataSetFile.
  auto addSimulator = [&](CLI::App* sub) {
    sub->add_option("--data-set", o.device.dataSet, "the simulator's start values (JSON)");
    sub->add_option("--fault", o.device.faults, "a fault the simulator shows (see the README)")
        ->allow_extra_args(false);
    sub->add_option("--device-code", o.deviceCodes,
                    "an access code of the simulated device: user=CODE, service=CODE or debug=CODE "
                    "(default 517, 729, 864)")
        ->allow_extra_args(false);
  };
  auto* serve =
      app.add_subcommand("serve", "run the simulator as a HART-IP server or on a serial line until interrupted");
  // Port 0 lets the system choose a free port.
  serve->add_option("--port", o.port, "port (default 5094; 0 picks a free one)");
  serve->add_option("--listen", o.listen, "address to listen on (default 127.0.0.1)");
  serve->add_flag("--tcp", o.tcp, "serve over TCP (the default)");
  serve->add_flag("--udp", o.device.udp, "serve over UDP");
  auto* serialPort =
      serve->add_option("--serial", o.serial.path, "serve on this serial port (a tty or a pty end) instead of HART-IP");
  // --pty and --serial exclude each other; CLI11 rejects the pair during parsing.
  serve->add_flag("--pty", o.serial.pty, "make a pty pair, print the path a master opens, serve on the other end")
      ->excludes(serialPort);
  serve->add_option("--line", o.serial.line, "pace the serial line as a HART line does: --line 1200");
  serve->add_option("--line-fault", o.serial.lineFaults, "a fault of the serial line (see the README)")
      ->allow_extra_args(false);
  addSimulator(serve);
  qvr::tool::addHartIpServeOptions(*serve, o.hartIp);
  auto* send = app.add_subcommand("send", "send one command to the device and store its reply");
  send->add_option("COMMAND", o.name, "command name or number")->required();
  send->add_option("--trans", o.transaction, "transaction number (default: the command's first)");
  addState(send);
  addSimulator(send);
  addLang(send);
  auto* read = app.add_subcommand("read", "read variables from the device as a host does");
  read->add_option("VAR", o.names, "variable names")->required();
  addState(read);
  addSimulator(read);
  read->add_flag("--show-codes", o.showCodes, "show access codes instead of masking them");
  addFormat(read);
  addTextLang(read);
  auto* write = app.add_subcommand("write", "write variables to the device as a host does");
  write->add_option("ASSIGNMENT", o.names, "VAR=VALUE")->required();
  addState(write);
  addSimulator(write);
  write->add_flag("--show-codes", o.showCodes, "show access codes instead of masking them");
  addFormat(write);
  addTextLang(write);
  auto addDevice = [&](CLI::App* sub) {
    sub->add_option("--device", o.device.device,
                    "the device: sim (in process), none, hart-ip://HOST[:PORT] or serial:PATH[?options]");
    sub->add_flag("--udp", o.device.udp, "HART-IP over UDP instead of TCP");
  };
  auto* runMethod = app.add_subcommand("run", "run one device method as the host does and show what it did");
  runMethod->add_option("METHOD", o.name, "method name")->required();
  // Each --answer must be "ok" or "abort", and each is consumed by one prompt, in order.
  runMethod->add_option("--answer", o.answers, "answer to the next prompt: ok or abort (as often as needed)")
      ->allow_extra_args(false)
      ->check(CLI::IsMember({"ok", "abort"}));
  // An empty string from the validator means accepted. "0" gives the counted-from-1 message, and a
  // text stoll cannot parse gives the takes-a-number message.
  runMethod->add_option("--abort-at", o.abortAt, "exchange or prompt number K (from 1) ends in abort")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            long long k = 0;
            try {
              k = std::stoll(text);
            } catch (const std::exception&) {
              return "--abort-at takes a number: the exchange or prompt to end in abort";
            }
            return k >= 1 ? "" : "exchanges and prompts are counted from 1: --abort-at " + text + " names none";
          },
          "K>=1"));
  runMethod->add_flag("--trace", o.trace, "add every host call in order");
  runMethod->add_flag("--show-codes", o.showCodes, "show access codes instead of masking them");
  addState(runMethod);
  addDevice(runMethod);
  addSimulator(runMethod);
  addFormat(runMethod);
  auto* upload = app.add_subcommand("upload", "read the device into a data set (JSON on standard output)");
  addState(upload);
  addDevice(upload);
  addSimulator(upload);
  addFormat(upload);
  addTextLang(upload);
  auto* download = app.add_subcommand("download", "write a data set into the device");
  download->add_option("DATASET", o.dataSetFile, "the data set (JSON) to write")->required();
  download->add_flag("--show-codes", o.showCodes, "show access codes instead of masking them");
  addState(download);
  addDevice(download);
  addSimulator(download);
  auto* ui = app.add_subcommand("ui", "serve the browser configuration host until interrupted");
  ui->add_option("--port", o.uiPort, "port (default 8080; 0 picks a free one)");
  ui->add_option("--listen", o.listen, "address to listen on (default 127.0.0.1)");
  // The meaning depends on --device: without it, the file is a stored data set opened offline;
  // with it, the file gives the simulator's start values.
  ui->add_option("--data-set", o.dataSetFile,
                 "without --device: a stored data set opened offline; with it: the simulator's start values");
  ui->add_option("--fault", o.device.faults, "a fault the simulator shows (see the README)")->allow_extra_args(false);
  ui->add_option("--device-code", o.deviceCodes,
                 "an access code of the simulated device: user=CODE, service=CODE or debug=CODE")
      ->allow_extra_args(false);
  ui->add_option("--web-root", o.webRoot, "the page's folder (default: ui-web beside qvrdd, else the installed page)");
  ui->add_flag("--still", o.still, "the simulated tank's level stays still (it moves by default, for the trends)");
  addDevice(ui);
  auto* scan = app.add_subcommand("scan", "find the devices on the line: command 0 to each polling address");
  scan->add_option("--addresses", o.addresses,
                   "polling addresses A-B (default 0-15; 0-63 once a HART 6 or 7 device answers)");
  addSimulator(scan);
  addFormat(scan);
  auto* overview = app.add_subcommand(
      "overview", "for a first look: the component, the device and the basic setup with its values, as text");
  overview->add_option("--menu", o.menu, std::string("the menu to show (default ") + qvr::tool::kBasicSetupMenu + ")");
  addTextLang(overview);
  addDevice(overview);
  addSimulator(overview);
  auto* report = app.add_subcommand(
      "report",
      "the configuration report to file: the device, its tag, every value of the data set with its unit, the "
      "linearisation table's lines in use and when it was made; a value the device did not give is \"not read\" "
      "(and exit code 1)");
  report->add_option("--format", o.reportFormat, "text (default, for a terminal) or html (a printable page to file)")
      ->check(CLI::IsMember({"text", "html"}));
  report->add_option("--lang", o.lang, "the language of labels and values (default en)")
      ->check(CLI::IsMember(qvr::refhost::languageCodes()));
  addState(report);
  addDevice(report);
  addSimulator(report);
  auto* dump = app.add_subcommand("dump", "every declared item with its computed attributes");
  addState(dump);
  addDrops(dump);
  addLang(dump);

  // With no arguments at all the short usage is printed and the exit code is 0, before CLI11 can
  // complain about the missing subcommand.
  if (argc == 1) {
    std::cout << kUsage;
    return 0;
  }
  try {
    // --help and --version arrive as CLI::Success, and app.exit prints them and returns its code.
    // Any other parse error is printed by app.exit, but the code returned is always kUsageError.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageError;
  }
  const std::string command = app.get_subcommands().front()->get_name();
  // Counts the top-level --device, and for ui also ui's own --device. The --device of other
  // subcommands is not counted, since only ui reads deviceGiven.
  o.deviceGiven = app.get_option("--device")->count() > 0 ||
                  (command == "ui" && app.get_subcommand("ui")->get_option("--device")->count() > 0);
  // UsageError must be caught before std::exception so that it maps to 2. Every other standard
  // exception from run, including a refused data set, maps to 1.
  try {
    return run(command, o);
  } catch (const UsageError& e) {
    std::cerr << "qvrdd: " << e.what() << "\n";
    return kUsageError;
  } catch (const std::exception& e) {
    std::cerr << "qvrdd: " << e.what() << "\n";
    return kHostFailure;
  }
}
