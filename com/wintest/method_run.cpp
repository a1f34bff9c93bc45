#include "com/wintest/method_run.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "codec/client.hpp"
#include "com/wintest/host_servers.hpp"
#include "com/wintest/server_in_use.hpp"
#include "hart/transport.hpp"
#include "session/exchange.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "simulator/simulator.hpp"

namespace qvr::comtest {

namespace {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The simulated device in process, or none.
struct Device {
  std::unique_ptr<simulator::Simulator> simulator;
  std::unique_ptr<hart::InProcessTransport> transport;
};

Device makeDevice(const MethodRunOptions& o) {
  Device device;
  if (o.device == "sim") {
    device.simulator = std::make_unique<simulator::Simulator>();
    if (!o.dataSet.empty()) device.simulator->loadDataSetFile(o.dataSet);
    for (const auto& f : o.faults) device.simulator->addFaults(f);
    device.transport = std::make_unique<hart::InProcessTransport>(*device.simulator);
  } else if (o.device != "none") {
    throw UsageError("the device is sim or none here, not " + o.device);
  } else if (!o.dataSet.empty() || !o.faults.empty()) {
    throw UsageError("--data-set and --fault are for the simulator (--device sim)");
  }
  return device;
}

// As a host starts: command 0 to polling address 0 gives the unique address
// of the long frames that follow; then the method's exchanges go to the
// device.
void connect(refhost::Host& host, hart::Transport& transport) {
  const auto identified = session::identify(host, transport);
  if (!identified.ok)
    std::fprintf(stderr, "qvr_com_wintest: the device did not identify itself: %s\n", identified.error.c_str());
  session::attach(host, transport);
}

int run(const Files& files, const MethodRunOptions& o) {
  ServerInUse server(files);
  const nlohmann::json out = methodResult(server, o);
  const std::string text = out.dump(2) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // As qvrdd: an exchange with the device that failed or was refused is a
  // failure of the run too.
  const std::string failed = o.device == "sim" ? session::failedExchange(out) : "";
  if (!failed.empty()) std::fprintf(stderr, "qvr_com_wintest: %s\n", failed.c_str());
  return out.contains("error") || !failed.empty() ? kHostFailure : 0;
}

}  // namespace

nlohmann::json methodResult(const ServerInUse& server, const MethodRunOptions& o) {
  session::RunOptions options;
  for (const auto& a : o.answers) options.answers.push_back(session::parseAnswer(a));
  if (o.abortAt > 0) options.abortAt = o.abortAt;
  options.showCodes = o.showCodes;
  options.trace = o.trace;

  // Declared in this order so that the COM objects go before the caller
  // unregisters the server, and the device outlives the host it is attached
  // to.
  Device device;
  refhost::Host host;
  applyState(host, o.state);
  HostClasses classes(host.factory());
  if (!classes.registered()) throw std::runtime_error("the host's classes cannot be served");
  auto model = comDataModel(server.createDataModel());
  host.initAll(*model);
  if (!host.method(o.method)) throw UsageError("not a method of this device: " + o.method);
  device = makeDevice(o);
  if (device.transport) connect(host, *device.transport);
  return session::runMethod(host, *model, o.method, options);
}

int runMethod(const Files& files, const MethodRunOptions& options) {
  try {
    return run(files, options);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "qvr_com_wintest: %s\n", e.what());
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr_com_wintest: %s\n", e.what());
    return kHostFailure;
  }
}

}  // namespace qvr::comtest
