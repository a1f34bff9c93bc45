// The browser configuration host's application: the component over a
// reference host, the device (or a stored data set offline), and the
// handlers of the page's JSON interface (ui/API.md) as plain functions from
// a request to a status and a JSON answer, so that they can be used and
// tested without HTTP.
//
// The reference host is not thread-safe: every use of it holds the one
// mutex. A method runs on the runner's worker thread holding that mutex for
// its whole run; meanwhile only the method requests and the session are
// answered, everything else gets 409. An upload or a download holds it on
// the request's thread; meanwhile the session and the cancel are answered,
// everything else gets 409.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/component.hpp"
#include "refhost/host.hpp"
#include "session/cancel.hpp"
#include "session/data_set.hpp"
#include "session/device.hpp"
#include "ui/events.hpp"
#include "ui/method_runner.hpp"

namespace qvr::ui {

struct Request {
  std::string method;  // "GET" or "POST"
  std::string path;    // "/api/..."
  std::map<std::string, std::string> params;
  std::string body;
  // The page that sent it (its X-Client-Id), named in the change it causes.
  std::string client = {};
};

struct Response {
  int status = 200;
  nlohmann::json body;
};

struct AppOptions {
  // Makes the component's data model over the host's factory.
  std::function<std::unique_ptr<host::IDDDataModel>(host::IHostObjectFactory&)> makeModel;
  // What the component says of itself (ServerName, standard menu entries).
  std::unique_ptr<host::IKernelInformation> kernelInformation;
  // The device; "none" (or no device at all with a data set) works offline.
  session::DeviceOptions device;
  // A stored data set (the format of `qvrdd upload`): opened offline when
  // the device is "none".
  std::string dataSetFile;
  // A running method whose page has not polled for this long is aborted.
  std::chrono::milliseconds watchdog = std::chrono::seconds(10);
  // Told of every step of a running method on the worker thread (tests use
  // it to act at a chosen step).
  std::function<void(const nlohmann::json& step)> onStep;
  // Told where an upload or a download is (the session's "progress"), on
  // the request's thread while it holds the host (tests act at a chosen
  // step).
  std::function<void(const nlohmann::json& progress)> onProgress;
  // With the in-process simulator: the tank's level moves, so that the
  // trends have something to show. The measured distance swings by the
  // amplitude (metres) around its value at the start, once a period.
  struct LevelMotion {
    double amplitude = 0.5;
    std::chrono::seconds period{60};
  };
  std::optional<LevelMotion> levelMotion;
  // The data set's access code an online upload puts in when the page
  // gives none (the settings' user code); none: the page must give one.
  std::optional<std::int64_t> dataSetCode;
};

class App {
 public:
  // Loads the component into the host, opens the device and identifies it
  // (or loads the data set offline). Throws what the device or the data set
  // throw.
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Every request: a status and a JSON answer, never an exception.
  Response handle(const Request& request);

  bool online() const { return device_ && device_->transport(); }
  // The device (tests inject faults through its simulator); null offline.
  session::Device* device() { return device_.get(); }
  // The revision of the host's values and the changes, for the pages.
  EventHub& events() { return events_; }

 private:
  using json = nlohmann::json;
  using Params = std::map<std::string, std::string>;

  json route(const Request& request);

  // The handlers; each throws ApiError for a request it cannot serve.
  json session();
  json tree(const Params& params);
  json menu(const Params& params);
  json variable(const Params& params);
  json read(const json& body);
  json write(const json& body);
  json writes(const json& body);
  json item(const Params& params);
  json methodStart(const json& body);
  json methodAnswer(const json& body);
  json methodAbort();
  json table(const Params& params);
  json storeTable(const json& body);
  json trend(const Params& params);
  json diagnosis(const Params& params);
  json connect();
  json upload(const json& body);
  json download(const json& body);
  json compare(const json& body);
  json compareWrite(const json& body);
  json report(const Params& params);
  // Served while an upload or a download holds the host.
  json cancel();

  // ---- writes (ui/writes.cpp) ----
  // One edit of a variable: the value, the menu it was edited from, the
  // raw value the page showed when the person began.
  struct Edit {
    std::string name;
    json value;
    std::optional<std::string> menu;
    json seen;  // null: not given
  };
  Edit editOf(const json& member);
  // The edit as a host makes it (checks, edit actions, the write, the
  // refresh relations) → {"transfer", "actions", "refreshed", "notRefreshed"?};
  // throws ApiError for an edit refused or not written.
  json writeEdit(const Edit& edit, const std::string& lang);
  // 409 "changed" when a value the page showed is no longer the host's.
  void refuseChanged(const std::vector<Edit>& edits, const std::string& lang);
  // What the page must show anew after writes: the views of `names` and of
  // the variables of the menu it shows, that menu, and the session facts
  // when they changed since `before`.
  void addUpdates(json& out, std::vector<std::string> names, const std::optional<std::string>& menu,
                  const std::string& lang, const json& before);
  std::string labelOf(const std::string& name, const std::string& lang);

  // ---- helpers over the host (mutex held) ----
  json variableView(const std::string& name, const std::string& lang);
  json valueObject(const std::string& name, const std::string& lang);
  json shownValue(const std::string& name, const refhost::RefVariable& var, const host::Value& value,
                  const std::string& lang);
  host::Ptr<refhost::RefVariable> computedVariable(const std::string& name);
  bool validNow(const std::string& name);
  std::string unitText(const refhost::RefVariable& var, const std::string& lang);
  json runActions(const std::vector<std::string>& methods);
  json transferRead(const std::string& name);
  // A read as the host makes it: pre-read actions, the command, post-read
  // actions. {"transfer", "actions"}.
  json readAsHost(const std::string& name);
  // Reads what the device has not given yet (online); no carrier: skipped.
  void readOnce(const std::string& name);
  // What connecting reads: identity, access code, operation mode, units.
  void readOnConnect();
  // Online and the device answers.
  bool connected() const;
  // The device's variables the component's rules for `name` read, from the
  // device where it has not given them yet (online).
  void readDependenciesOf(const std::string& name);
  // Some command reads the variable from the device (cached).
  bool deviceVariable(const std::string& name);
  // Online, a device variable the device has not given in this session.
  bool notRead(const std::string& name);
  // The status for a transfer that did not succeed: 502 no answer or a lost
  // connection, 422 the device refused, 400 the host did not send it.
  int failureStatus(const json& transfer) const;
  // Throws 502 when the connection to the device is lost.
  void requireConnection() const;
  std::string enumText(const std::string& variable, std::int64_t value, const std::string& lang);
  void loadDataSet(const std::string& file);
  // A data set compared with the device's values (ui/compare.cpp).
  json comparison(const json& dataSet, const std::string& lang);
  // The device's table lines are the host's (read now where not yet): true
  // offline, false when the device did not give them or the table editor
  // holds lines not written.
  bool deviceTableRead();
  void refreshSessionFacts();
  void describedFacts(bool described, const std::string& reason);
  session::TransferSettings transferSettings();
  hart::Transport& transport();

  AppOptions options_;
  std::timed_mutex mutex_;  // guards the host, the model and the device
  refhost::Host host_;
  std::unique_ptr<host::IDDDataModel> model_;
  std::unique_ptr<session::Device> device_;
  std::string root_;
  Params query_;  // the query of the request being served
  // Variables not to read again in this session: no command carries them or
  // the device refused them (a menu reads the others when it is opened).
  std::set<std::string> tried_;
  std::map<std::string, bool> onDevice_;
  // Table lines the page stored in the host: its own values, not "not read".
  std::set<std::string> hostEdits_;
  std::chrono::steady_clock::time_point started_;
  double stillDistance_ = 0;  // the simulated distance the level moves around
  // Offline: the device the stored data set belongs to.
  session::Identity storedDevice_;
  std::int64_t storedDeviceId_ = 0;
  void moveLevel();
  // What /api/session tells without the host (a method may hold it).
  std::mutex factsMutex_;
  json facts_;
  // An upload or a download holds the host: the other requests are refused
  // at once, POST /api/cancel asks it to stop before its next exchange.
  std::atomic<bool> transferring_{false};
  session::Cancellation cancel_;
  class Transferring;
  EventHub events_;
  // Tells the pages what changed since `before` (mutex held).
  void publishChanges(const ValueSnapshot& before, const std::string& client);
  // Destroyed first: its worker uses everything above.
  MethodRunner runner_;
};

}  // namespace qvr::ui
