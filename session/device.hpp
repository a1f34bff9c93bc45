// The device a host talks to: the simulated QLR 2xx in process, a HART-IP
// device, or none (the host works on its stored values), and the state of
// the connection to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec/client.hpp"
#include "hart/transport.hpp"
#include "refhost/host.hpp"
#include "session/identity.hpp"
#include "session/link.hpp"

namespace qvr::simulator {
class Simulator;
}

namespace qvr::session {

struct DeviceOptions {
  std::string device = "sim";  // "sim", "none", "hart-ip://HOST[:PORT]" or "serial:PATH[?options]"
  bool udp = false;            // HART-IP over UDP instead of TCP
  std::string dataSet;         // the simulator's start values (JSON file)
  std::vector<std::string> faults;
  int retries = kDefaultRetries;  // a request without a valid answer goes again this often
  bool force = false;             // every command goes to a device the component does not describe
};

// What the host knows of its device: online (it answers), lost (it stopped
// answering: nothing is sent until a reconnect), offline (a stored data
// set, no device) or none.
enum class Connection { None, Offline, Online, Lost };
const char* connectionName(Connection connection);

// The outcome of identifying the device (command 0 at the line's polling
// address).
struct Identified {
  codec::ExchangeResult result;
  bool otherDevice = false;  // a reconnect found another unique address
  std::string message;       // in words, for people: who answered or why not
  std::optional<DeviceIdentity> identity;  // whoever answered, read in its own HART revision's layout
  std::string notDescribed;                // why it is not the device the component describes
  bool ok() const { return result.succeeded(); }
  bool described() const { return notDescribed.empty(); }
};
nlohmann::json identifiedJson(const Identified& identified);

class Device {
 public:
  // Throws std::invalid_argument for options that do not fit the device,
  // and what the simulator or the HART-IP client throw.
  explicit Device(const DeviceOptions& options);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Every request goes through here (retries, lost state); null for "none".
  hart::Transport* transport() { return link_.get(); }
  Link* link() { return link_.get(); }
  // The in-process simulator, null for any other device.
  simulator::Simulator* simulator() { return simulator_.get(); }

  Connection connection() const;
  // What the line could not set up (a pty has no parity and no modem
  // lines), to be said once; empty when all went as asked.
  const std::string& note() const { return note_; }
  // Why the connection was lost, empty while it is not.
  std::string lastError() const { return link_ ? link_->lastError() : std::string(); }

  // The kind of device the component describes: identify() and
  // reconnect() check the device against it, and a device of another kind
  // is sent the universal commands only, unless the options force it.
  void expect(const Identity& description) { expected_ = description; }
  // Identifies the device on the line and checks it against what is
  // expected.
  Identified identify(refhost::Host& host);

  // Opens the line again and identifies the device. A device with another
  // unique address than before is said so, and every value the old device
  // gave is dropped from the host.
  Identified reconnect(refhost::Host& host);

 private:
  std::unique_ptr<simulator::Simulator> simulator_;
  std::unique_ptr<Link> link_;
  std::optional<Identity> expected_;
  bool force_ = false;
  std::string note_;
};

// Identifies the device through `transport` and says who answered.
Identified identifyDevice(refhost::Host& host, hart::Transport& transport);

}  // namespace qvr::session
