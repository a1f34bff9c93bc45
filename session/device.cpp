#include "session/device.hpp"

#include <stdexcept>

#include "hartip/client.hpp"
#include "hartip/endpoint.hpp"
#include "simulator/simulator.hpp"

namespace qvr::session {

Device::Device(const DeviceOptions& o) {
  if (o.device == "sim") {
    simulator_ = std::make_unique<simulator::Simulator>();
    if (!o.dataSet.empty()) simulator_->loadDataSetFile(o.dataSet);
    for (const auto& f : o.faults) simulator_->addFaults(f);
    transport_ = std::make_unique<hart::InProcessTransport>(*simulator_);
    return;
  }
  if (!o.dataSet.empty() || !o.faults.empty())
    throw std::invalid_argument("--data-set and --fault are for the simulator (--device sim)");
  if (o.device == "none") return;
  hartip::ClientOptions client;
  client.protocol = o.udp ? hartip::Protocol::Udp : hartip::Protocol::Tcp;
  transport_ = std::make_unique<hartip::ClientTransport>(hartip::parseEndpoint(o.device), client);
}

Device::~Device() = default;

}  // namespace qvr::session
