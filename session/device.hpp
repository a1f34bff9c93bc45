// The device a host talks to: the simulated QLR 2xx in process, a HART-IP
// device, or none (the host works on its stored values).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec/client.hpp"
#include "hart/transport.hpp"
#include "refhost/host.hpp"

namespace qvr::simulator {
class Simulator;
}

namespace qvr::session {

struct DeviceOptions {
  std::string device = "sim";  // "sim", "none" or "hart-ip://HOST[:PORT]"
  bool udp = false;            // HART-IP over UDP instead of TCP
  std::string dataSet;         // the simulator's start values (JSON file)
  std::vector<std::string> faults;
};

class Device {
 public:
  // Throws std::invalid_argument for options that do not fit the device,
  // and what the simulator or the HART-IP client throw.
  explicit Device(const DeviceOptions& options);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Null for "none".
  hart::Transport* transport() { return transport_.get(); }
  // The in-process simulator, null for any other device.
  simulator::Simulator* simulator() { return simulator_.get(); }

 private:
  std::unique_ptr<simulator::Simulator> simulator_;
  std::unique_ptr<hart::Transport> transport_;
};

}  // namespace qvr::session
