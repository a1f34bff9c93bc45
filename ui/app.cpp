/*
 * Serves the page's JSON requests over the reference host. Construction loads the component's
 * model into the host. It then either loads a stored data set offline, or opens the device,
 * identifies it and reads the parameters that the menus and units depend on. handle wraps route
 * and turns every exception into a status and a JSON error body. route answers the session and
 * method-control requests without the host mutex, then takes mutex_ (refusing at once while a
 * method or a transfer holds it), dispatches through tables of member pointers, and afterwards
 * refreshes the session facts and publishes changed values. facts_ is shared with the session
 * request under factsMutex_, while tried_ and onDevice_ spare reads that need not be made again; a
 * method runs on the runner's worker, which takes the same mutex_ and wires the host's prompt,
 * stop and observe services only for its run.
 */
#include "ui/app.hpp"

#include <fstream>
#include <sstream>
#include <thread>

#include "refhost/json.hpp"
#include "refhost/langtext.hpp"
#include "session/exchange.hpp"
#include "session/exchange_json.hpp"
#include "session/items.hpp"
#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/tree.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"
#include "simulator/simulator.hpp"
#include "ui/app_internal.hpp"
#include "ui/device_words.hpp"

namespace qvr::ui {

using nlohmann::json;

// ---- request parsing ----

std::string param(const std::map<std::string, std::string>& params, const std::string& key,
                  const std::string* fallback) {
  // A null fallback makes the parameter required: its absence throws a bad-request error instead
  // of giving an empty string.
  auto it = params.find(key);
  if (it != params.end()) return it->second;
  if (fallback) return *fallback;
  throw ApiError(kBadRequest, "the parameter '" + key + "' is missing");
}

std::string language(const std::map<std::string, std::string>& params) {
  static const std::string english = "en";
  // A missing "lang" falls back to "en"; a given value must equal one of the host's language codes
  // exactly, or the request is refused with the value shortened in the message.
  const std::string lang = param(params, "lang", &english);
  for (const auto& code : refhost::languageCodes())
    if (code == lang) return lang;
  throw ApiError(kBadRequest, "not a language of this host: '" + shortened(lang) + "'");
}

std::string bodyLanguage(const json& body) {
  // A body without "lang" means English; a present but non-text "lang" is refused, and a text one
  // goes through the same check as a query parameter by wrapping it in a one-entry map.
  if (!body.is_object() || !body.contains("lang")) return "en";
  if (!body["lang"].is_string()) throw ApiError(kBadRequest, "\"lang\" is a text");
  return language({{"lang", body["lang"].get<std::string>()}});
}

std::string textMember(const json& body, const std::string& key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string())
    throw ApiError(kBadRequest, "the body needs \"" + key + "\" as a text");
  return body[key].get<std::string>();
}

namespace {

// The root menu route serves by default: the first when a device is online, the second otherwise.
constexpr const char* kOnlineRoot = "root_menu";
constexpr const char* kOfflineRoot = "offline_root_menu";
// What the menus, the units and the display formats depend on, as a host
// reads it on connecting (each with what its own rules read).
constexpr const char* kReadOnConnect[] = {"tag",
                                          "parOperationCode",
                                          "parOperationMode",
                                          "parDistanceUnit",
                                          "parCustomerUnit",
                                          "parLevelUllageMode",
                                          "parLinearisation",
                                          "parNoOfDecimals",
                                          "parAbsMaxMessDist"};

json parseBody(const std::string& body) {
  json parsed;
  try {
    parsed = json::parse(body);
  } catch (const json::out_of_range& e) {
    // A number no double holds ("1e999"): refused as what it is.
    const std::string what = e.what();
    // The number's text is taken between the first and the last apostrophe of the library's
    // message; with no apostrophe both finds give npos and with one they are equal, so open <
    // close fails and only the bare kOutOfRange text is sent.
    const auto open = what.find('\''), close = what.rfind('\'');
    throw ApiError(kBadRequest, std::string(session::kOutOfRange) +
                                    (open < close ? ": " + what.substr(open + 1, close - open - 1) : ""));
  } catch (const json::exception&) {
    throw ApiError(kBadRequest, "the body is not JSON");
  }
  // Handlers read members by key, so arrays, numbers and strings are refused here at the top
  // level.
  if (!parsed.is_object()) throw ApiError(kBadRequest, "the body is not a JSON object");
  return parsed;
}

std::string valueText(const host::Value& v) {
  // Only a text value is returned; a number or any other alternative of the variant gives an empty
  // string.
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// The tree's labels as the page shows them: the host's word where the
// component has none in the language (the tree builder has just computed
// each menu and variable, so their labels are current).
void pageLabels(refhost::Host& host, json& node, const std::string& lang) {
  if (node["name"].is_string()) {
    const std::string name = node["name"].get<std::string>();
    // A node without "kind" gets -1, which matches neither case, so only menus and variables the
    // host knows are relabelled; children are walked either way.
    const int kind = node.value("kind", -1);
    if (kind == static_cast<int>(host::ItemKind::Menu)) {
      if (auto menu = host.menu(name)) node["label"] = pageText(menu->label, lang, name);
    } else if (kind == static_cast<int>(host::ItemKind::Variable)) {
      if (auto var = host.variable(name)) node["label"] = pageText(var->label, lang, name);
    }
  }
  if (node.contains("children"))
    for (auto& child : node["children"]) pageLabels(host, child, lang);
}

}  // namespace

// ---- construction ----

App::App(AppOptions options) : options_(std::move(options)), runner_(options_.watchdog) {
  // Checked before anything touches the host, since the model must exist before initAll.
  if (!options_.makeModel) throw std::invalid_argument("the application needs the component's data model");
  model_ = options_.makeModel(host_.factory());
  host_.initAll(*model_);
  started_ = std::chrono::steady_clock::now();
  // Only the device name "none" means offline; offline without a data set file takes neither
  // branch and leaves the host with its initial values.
  const bool offline = options_.device.device == "none";
  if (offline && !options_.dataSetFile.empty()) {
    loadDataSet(options_.dataSetFile);
  } else if (!offline) {
    // A copy, so that options_ keeps the device options as given while the simulator may take the
    // data set file.
    session::DeviceOptions device = options_.device;
    // Without a device of its own the data set gives the simulator's start
    // values, as the other subcommands take them.
    if (device.dataSet.empty()) device.dataSet = options_.dataSetFile;
    device_ = std::make_unique<session::Device>(device);
    if (auto* simulator = device_->simulator())
      stillDistance_ = session::numberOf(simulator->value("parMeasuredDistance")).value_or(0.0);
  }
  // Chosen by online(), which also needs a transport, not by the "none" test alone.
  root_ = online() ? kOnlineRoot : kOfflineRoot;
  json identified = nullptr;
  if (online()) {
    // Without kernel information no description is expected, and transferSettings, which would
    // throw, is not called.
    if (options_.kernelInformation) device_->expect(transferSettings().description);
    identified = tool::identify(host_, *device_);
    session::attach(host_, *device_->transport());
    // The device parameters are this description's: another kind of
    // device is not asked for them.
    if (identified.value("described", true)) readOnConnect();
  }
  // The access code itself stays in options_; only whether one exists reaches the facts, and
  // deviceName is empty without kernel information.
  facts_ = {{"mode", online() ? "online" : "offline"},
            {"device", online() ? json(options_.device.device) : json(nullptr)},
            {"dataSet", options_.dataSetFile.empty() ? json(nullptr) : json(options_.dataSetFile)},
            {"root", root_},
            {"languages", refhost::languageCodes()},
            {"deviceName", options_.kernelInformation ? options_.kernelInformation->DeviceName() : ""},
            // Whether an upload has a data set's access code of its own to
            // put in; the code itself never goes to the page.
            {"dataSetCodeDefault", options_.dataSetCode.has_value()}};
  if (!identified.is_null()) {
    facts_["identify"] = identified;
    describedFacts(identified.value("described", true), identified.value("reason", std::string()));
  }
  // Adds the tag, the connection state and the last error to the facts just built.
  refreshSessionFacts();
}

// Whether the device is the one the description is for, told to the page.
void App::describedFacts(bool described, const std::string& reason) {
  std::lock_guard lock(factsMutex_);
  // The event fires only when a fact really changed. Erasing "notDescribed" on a described device
  // is what lets methodStart run methods again.
  const json before = facts_;
  facts_["described"] = described;
  if (described)
    facts_.erase("notDescribed");
  else
    facts_["notDescribed"] = reason;
  if (facts_ != before) events_.sessionChanged();
}

App::~App() = default;

void App::readOnConnect() {
  // For each name the values its rules read come first, so the name itself is read with its
  // dependencies already set.
  for (const char* name : kReadOnConnect) {
    readDependenciesOf(name);
    readOnce(name);
  }
}

bool App::connected() const { return online() && device_->connection() == session::Connection::Online; }

void App::requireConnection() const {
  // Offline passes: only an online device whose connection is lost is refused.
  if (online() && !connected())
    throw ApiError(kNoAnswer, std::string(session::kConnectionLost) + ": " + device_->lastError());
}

void App::refreshSessionFacts() {
  // The host is read before factsMutex_ is taken, so the facts lock is held only while facts_ is
  // compared and written.
  const std::string tag = valueText(host_.value("tag"));
  // Online gives the device's connection name; offline gives "none" without a data set and
  // "offline" with one.
  const std::string connection = online()                       ? session::connectionName(device_->connection())
                                 : options_.dataSetFile.empty() ? "none"
                                                                : "offline";
  const std::string lastError = online() ? device_->lastError() : "";
  std::lock_guard lock(factsMutex_);
  const json before = facts_;
  facts_.erase("progress");  // whatever ran has ended
  facts_["tag"] = tag;
  facts_["connection"] = connection;
  facts_["lastError"] = lastError;
  if (facts_ != before) events_.sessionChanged();
}

void App::publishChanges(const ValueSnapshot& before, const std::string& client) {
  // Only a non-empty set of changes is sent, tagged with the client that caused it.
  if (auto changed = before.changedIn(host_); !changed.empty()) events_.valuesChanged(changed, client);
}

session::TransferSettings App::transferSettings() {
  if (!options_.kernelInformation) throw ApiError(kHostFailure, "the component's identity is not known");
  session::TransferSettings settings;
  try {
    settings = session::transferSettingsOf(*options_.kernelInformation);
  } catch (const std::runtime_error& e) {
    throw ApiError(kHostFailure, e.what());
  }
  // A long transfer (minutes over a 1200-baud line) says where it is; the
  // page reads it from the session, which is served while the host is busy,
  // and may cancel it.
  settings.progress = [this](const session::TransferProgress& at) {
    const json progress = {{"what", at.what}, {"step", at.step}, {"of", at.of}, {"doing", at.doing}};
    {
      std::lock_guard lock(factsMutex_);
      facts_["progress"] = progress;
      events_.sessionChanged();
    }
    if (options_.onProgress) options_.onProgress(progress);
  };
  // The settings hold a pointer to cancel_, so a cancel set while the transfer runs is seen by it.
  settings.cancel = &cancel_;
  return settings;
}

hart::Transport& App::transport() {
  // Offline is a conflict; online with a lost line, requireConnection throws the no-answer error
  // instead.
  if (!online()) throw ApiError(kConflict, "no device: the configuration is open offline");
  requireConnection();
  return *device_->transport();
}

// ---- dispatch ----

Response App::handle(const Request& request) {
  try {
    // route's answer always goes out with status 200; every failure becomes a status and an
    // "error" text here.
    return {200, route(request)};
  } catch (const ApiError& e) {
    // An ApiError's details are kept when they form an object and the message is added as "error";
    // other details are dropped.
    json body = e.details().is_object() ? e.details() : json::object();
    body["error"] = e.what();
    return {e.status(), body};
  } catch (const std::invalid_argument& e) {
    // invalid_argument counts as a bad request; any other std::exception or non-standard throw is
    // a host failure.
    return {kBadRequest, {{"error", e.what()}}};
  } catch (const std::exception& e) {
    return {kHostFailure, {{"error", std::string("host failure: ") + e.what()}}};
  } catch (...) {
    return {kHostFailure, {{"error", "host failure"}}};
  }
}

json App::route(const Request& r) {
  const bool get = r.method == "GET", post = r.method == "POST";
  // Served while a method runs: they do not touch the host.
  if (get && r.path == "/api/session") return session();
  if (get && r.path == "/api/method") return runner_.state();
  if (post && r.path == "/api/method/answer") return methodAnswer(parseBody(r.body));
  if (post && r.path == "/api/method/abort") return methodAbort();
  if (post && r.path == "/api/cancel") return cancel();

  using Get = json (App::*)(const Params&);
  using Post = json (App::*)(const json&);
  // Built once; each maps a path to a handler member, and GET and POST share "/api/table" with
  // different handlers.
  static const std::map<std::string, Get> gets = {{"/api/tree", &App::tree},           {"/api/menu", &App::menu},
                                                  {"/api/variable", &App::variable},   {"/api/item", &App::item},
                                                  {"/api/table", &App::table},         {"/api/trend", &App::trend},
                                                  {"/api/diagnosis", &App::diagnosis}, {"/api/report", &App::report}};
  static const std::map<std::string, Post> posts = {{"/api/read", &App::read},
                                                    {"/api/write", &App::write},
                                                    {"/api/writes", &App::writes},
                                                    {"/api/method/start", &App::methodStart},
                                                    {"/api/table", &App::storeTable},
                                                    {"/api/upload", &App::upload},
                                                    {"/api/download", &App::download},
                                                    {"/api/compare", &App::compare},
                                                    {"/api/compare/write", &App::compareWrite}};
  // GET /api/upload calls the upload handler with an empty object, and POST /api/connect takes no
  // body, so neither is in the tables.
  const bool isUpload = get && r.path == "/api/upload";
  const bool isConnect = post && r.path == "/api/connect";
  auto g = get ? gets.find(r.path) : gets.end();
  auto p = post ? posts.find(r.path) : posts.end();
  // An unknown path is refused before the body is parsed, so it gets not found even with a
  // malformed body.
  if (!isUpload && !isConnect && g == gets.end() && p == posts.end())
    throw ApiError(kNotFound, "no such request: " + r.method + " " + shortened(r.path));
  const json body = post ? parseBody(r.body) : json();

  // The host is the method's while one runs.
  std::unique_lock lock(mutex_, std::defer_lock);
  // Polls in 20 ms steps: while the host is held by another ordinary request it keeps waiting, but
  // a running method or transfer gives 409 at once instead of blocking until it ends.
  while (!lock.try_lock_for(std::chrono::milliseconds(20))) {
    if (runner_.running()) throw ApiError(kConflict, "a method is running");
    if (transferring_) throw ApiError(kConflict, "an upload or a download is running");
  }
  // Checked again after the lock is won, because methodStart's worker waits for mutex_ and another
  // request can win it first in the gap between the start and the worker's lock.
  if (runner_.running()) throw ApiError(kConflict, "a method is running");
  // Handlers that take a body still read query parameters from here, as methodStart does for the
  // language.
  query_ = r.params;
  const ValueSnapshot before(host_);
  json out;
  try {
    out = isUpload    ? upload(json::object())
          : isConnect ? connect()
          : get       ? (this->*(g->second))(r.params)
                      : (this->*(p->second))(body);
  } catch (...) {
    // A failed request still refreshes and publishes, then rethrows to handle for the status.
    refreshSessionFacts();             // a failure may have been the device going
    publishChanges(before, r.client);  // a refused write reads back
    throw;
  }
  refreshSessionFacts();
  publishChanges(before, r.client);
  return out;
}

// ---- session and menus ----

json App::session() {
  json out;
  {
    std::lock_guard lock(factsMutex_);
    // Copied under factsMutex_ alone, never mutex_, so this answers while a method or a transfer
    // holds the host.
    out = facts_;
  }
  out["methodRunning"] = runner_.running();
  out["revision"] = events_.revision();
  return out;
}

json App::connect() {
  if (!online()) throw ApiError(kConflict, "no device: the configuration is open offline");
  const session::Identified identified = device_->reconnect(host_);
  // A new line is a new session: what was refused before may be read now.
  tried_.clear();
  if (!identified.ok()) throw ApiError(kNoAnswer, identified.message);
  // A different device drops the record of table lines the page stored, so notRead treats them as
  // unread again.
  if (identified.otherDevice) hostEdits_.clear();
  session::attach(host_, *device_->transport());
  describedFacts(identified.described(), identified.notDescribed);
  if (identified.described()) readOnConnect();
  const std::string tag = valueText(host_.value("tag"));
  // A new device gets the reconnect's own message; the same device gets a fixed text with its tag
  // when one is known.
  const std::string message = identified.otherDevice
                                  ? identified.message
                                  : "the device answered again" + (tag.empty() ? std::string() : " (tag " + tag + ")");
  return {{"connected", connected()},
          {"otherDevice", identified.otherDevice},
          {"message", message},
          {"connection", session::connectionName(device_->connection())}};
}

json App::tree(const Params& params) {
  // Without a "root" parameter the tree starts at the root chosen at construction.
  const std::string root = param(params, "root", &root_);
  const std::string lang = language(params);
  if (!host_.menu(root)) throw ApiError(kNotFound, "no menu named '" + shortened(root) + "'");
  json out = tool::menuTree(host_, root, lang);
  pageLabels(host_, out, lang);
  return out;
}

json App::menu(const Params& params) {
  const std::string name = param(params, "name");
  const std::string lang = language(params);
  auto obj = session::computedMenu(host_, name);
  if (!obj) throw ApiError(kNotFound, "no menu named '" + shortened(name) + "'");
  json out = {{"name", name}, {"label", pageText(obj->label, lang, name)}};
  json entries = json::array();
  for (const auto& e : session::entriesOf(*obj)) {
    // An unresolved entry stays in the list as a read-only placeholder, so the entries keep their
    // positions.
    if (!e.resolved()) {
      entries.push_back({{"name", nullptr}, {"kind", "other"}, {"label", "(unresolved)"}, {"readOnly", true}});
      continue;
    }
    // The label falls back to the item name, and a name the host does not know keeps only its
    // kind.
    json entry = {{"name", e.item}, {"label", e.item}, {"readOnly", e.readOnly}};
    switch (e.kind) {
      case host::ItemKind::Variable: {
        entry["kind"] = "variable";
        if (!host_.variable(e.item)) break;
        // Dependencies and the variable are read before its value object is built, so a device
        // value replaces the host's first.
        readDependenciesOf(e.item);
        readOnce(e.item);
        const json value = valueObject(e.item, lang);
        auto var = host_.variable(e.item);
        entry["label"] = pageText(var->label, lang, e.item);
        entry["valid"] = validNow(e.item);
        // Read-only when the menu says so or when the variable's current state makes it not
        // writable.
        entry["readOnly"] = e.readOnly || !session::writableNow(*var);
        entry["value"] = value;
        break;
      }
      case host::ItemKind::Menu: {
        entry["kind"] = "menu";
        auto sub = session::computedMenu(host_, e.item);
        if (!sub) break;
        entry["label"] = pageText(sub->label, lang, e.item);
        break;
      }
      case host::ItemKind::Method: {
        entry["kind"] = "method";
        auto method = host_.method(e.item);
        if (!method) break;
        host::Ptr<host::IDDMethod> methodHandle = method;
        // The method's attributes are computed before its label is read, with host_.recorder held
        // in a Pause for the rest of this case.
        refhost::Recorder::Pause pause(host_.recorder);
        model_->ComputeMethodAttrs(host_.kernel(), host_.componentModel(), e.item, methodHandle);
        entry["label"] = pageText(method->label, lang, e.item);
        break;
      }
      default:
        entry["kind"] = "other";
    }
    entries.push_back(entry);
  }
  out["entries"] = entries;
  return out;
}

void App::readOnce(const std::string& name) {
  // Skipped offline, when the line is lost, when the device already gave the value, or when it was
  // tried in this session.
  if (!connected() || host_.fromDevice(name) || tried_.count(name)) return;
  if (!deviceVariable(name)) {
    tried_.insert(name);  // no command carries it: it stays the host's
    return;
  }
  try {
    const json done = readAsHost(name);
    // Refused: asking again gives the same answer (a lost line does not
    // count; the next connection tries again).
    if (done["transfer"].contains("failed") && connected()) tried_.insert(name);
  } catch (const std::invalid_argument&) {
    tried_.insert(name);
  }
}

void App::readDependenciesOf(const std::string& name) {
  if (!connected() || !host_.variable(name)) return;
  // tried_ is passed in, so dependencies refused here are not asked for again by readOnce.
  session::readDependencies(host_, *device_->transport(), name, tried_);
}

bool App::deviceVariable(const std::string& name) {
  auto known = onDevice_.find(name);
  // Computed once per name and kept for the App's life: connect does not clear it.
  if (known == onDevice_.end()) known = onDevice_.emplace(name, session::onDevice(host_, name)).first;
  return known->second;
}

bool App::notRead(const std::string& name) {
  return online() && !host_.fromDevice(name) && !hostEdits_.count(name) && deviceVariable(name);
}

int App::failureStatus(const json& transfer) const {
  // A lost line wins over every other outcome of the transfer.
  if (online() && !connected()) return kNoAnswer;
  // The host's own checks stopped it before anything was built.
  if (!transfer.contains("request")) return kBadRequest;
  bool refusedByDevice = transfer.contains("responseCode");
  if (transfer.contains("readFirst"))
    for (const auto& read : transfer["readFirst"])
      if (read.contains("failed")) refusedByDevice = read.contains("responseCode");
  return refusedByDevice ? kRefused : kNoAnswer;
}

// ---- the side panel ----

json App::item(const Params& params) {
  // Each kind maps to a test that the host declares the name; "relation" accepts either a refresh
  // or a unit relation.
  static const std::map<std::string, bool (*)(refhost::Host&, const std::string&)> declared = {
      {"var", [](refhost::Host& h, const std::string& n) { return h.variable(n) != nullptr; }},
      {"cmd", [](refhost::Host& h, const std::string& n) { return h.command(n) != nullptr; }},
      {"menu", [](refhost::Host& h, const std::string& n) { return h.menu(n) != nullptr; }},
      {"array", [](refhost::Host& h, const std::string& n) { return h.itemArray(n) != nullptr; }},
      {"collection", [](refhost::Host& h, const std::string& n) { return h.collection(n) != nullptr; }},
      {"relation", [](refhost::Host& h, const std::string& n) { return h.refreshRelation(n) || h.unitRelation(n); }},
      {"method", [](refhost::Host& h, const std::string& n) { return h.method(n) != nullptr; }}};
  const std::string kind = param(params, "kind");
  const std::string name = param(params, "name");
  const std::string lang = language(params);
  auto known = declared.find(kind);
  if (known == declared.end()) throw ApiError(kBadRequest, "not an item kind: '" + shortened(kind) + "'");
  if (!known->second(host_, name)) throw ApiError(kNotFound, "no " + kind + " named '" + shortened(name) + "'");
  json component = kind == "var" ? tool::variableItem(host_, *model_, name, false, true)
                                 : tool::itemOfKind(kind, host_, *model_, name, true);
  // The host's call trace is moved out of the component and answered separately as "calls".
  json calls = component["trace"];
  component.erase("trace");
  refhost::addLanguage(component, lang);
  json out = {{"component", component}, {"calls", calls}};
  // The label as the page shows it, for the items that have one.
  if (component.contains("Label") && component["Label"].is_string())
    out["label"] = pageText(component["Label"].get<std::string>(), lang, name);
  return out;
}

// ---- methods ----

json App::methodStart(const json& body) {
  const std::string name = textMember(body, "name");
  if (!host_.method(name)) throw ApiError(kNotFound, "no method named '" + shortened(name) + "'");
  requireConnection();
  // With force set, a device the description is not for may still run methods.
  if (online() && !options_.device.force) {
    std::lock_guard lock(factsMutex_);
    if (facts_.contains("notDescribed"))
      throw ApiError(kConflict, "not run: " + facts_["notDescribed"].get<std::string>() +
                                    "; methods go only to the device the description is for");
  }
  // The page's language for the prompts (the host's words where the
  // component has a prompt only in English).
  const std::string lang = language(query_);
  const bool started = runner_.start(name, [this, name, lang](MethodRunner& runner) {
    // route holds mutex_ while this handler runs, so the worker starts its method only after this
    // request has returned.
    std::lock_guard lock(mutex_);
    const ValueSnapshot before(host_);
    auto& services = host_.methods;
    // These callbacks capture the runner by reference and are reset on both paths below, so none
    // outlives the run.
    services.ask = [&runner, lang](const refhost::PromptEvent& prompt) {
      refhost::PromptEvent shown = prompt;
      shown.text = pageText(prompt.text, lang);
      return runner.ask(shown);
    };
    services.stopRequested = [&runner] { return runner.stopRequested(); };
    services.observe = [this, &runner, lang](const refhost::MethodEvent& event) {
      json step = session::stepsJson({event}, false).at(0);
      if (step.contains("text") && step["text"].is_string())
        step["text"] = pageText(step["text"].get<std::string>(), lang);
      if (options_.onStep) options_.onStep(step);
      runner.observe(std::move(step));
      // Called from the worker, it takes only factsMutex_, which the session request also uses.
      refreshSessionFacts();  // the page's header follows a device that goes
    };
    json result;
    try {
      result = session::runMethod(host_, *model_, name);
    } catch (...) {
      services.ask = nullptr;
      services.stopRequested = nullptr;
      services.observe = nullptr;
      // An empty client: changes a method made are not attributed to any page.
      publishChanges(before, "");
      throw;
    }
    publishChanges(before, "");
    services.ask = nullptr;
    services.stopRequested = nullptr;
    services.observe = nullptr;
    // Finished only when the device confirmed every exchange.
    if (const std::string failed = session::failedExchange(result); !failed.empty()) result["failed"] = failed;
    refreshSessionFacts();
    return result;
  });
  // false from the runner means a method was already running, checked again as it starts.
  if (!started) throw ApiError(kConflict, "a method is running");
  return {{"started", name}};
}

json App::methodAnswer(const json& body) {
  const std::string text = textMember(body, "answer");
  if (text != "ok" && text != "abort") throw ApiError(kBadRequest, "an answer is \"ok\" or \"abort\"");
  // False from the runner means no prompt is waiting for an answer.
  if (!runner_.answer(session::parseAnswer(text))) throw ApiError(kConflict, "no prompt is open");
  return {{"answered", text}};
}

json App::methodAbort() {
  if (!runner_.abort()) throw ApiError(kConflict, "no method is running");
  return {{"aborting", true}};
}

}  // namespace qvr::ui
