#include "session/device.hpp"

#include <cstdio>
#include <stdexcept>

#include "hartip/client.hpp"
#include "hartip/endpoint.hpp"
#include "serial/transport.hpp"
#include "session/exchange.hpp"
#include "simulator/simulator.hpp"

namespace qvr::session {

namespace {

// The unique address the host's values give, as text ("" before command 0).
std::string addressOf(const refhost::Host& host) {
  try {
    return hexBytes(codec::uniqueAddressOf(host));
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

const char* connectionName(Connection connection) {
  switch (connection) {
    case Connection::None:
      return "none";
    case Connection::Offline:
      return "offline";
    case Connection::Online:
      return "online";
    case Connection::Lost:
      return "lost";
  }
  return "none";
}

Device::Device(const DeviceOptions& o) : force_(o.force) {
  if (o.device == "sim") {
    simulator_ = std::make_unique<simulator::Simulator>();
    if (!o.dataSet.empty()) simulator_->loadDataSetFile(o.dataSet);
    for (const auto& f : o.faults) simulator_->addFaults(f);
    link_ = std::make_unique<Link>(
        [sim = simulator_.get()] { return std::make_unique<hart::InProcessTransport>(*sim); }, o.retries);
    return;
  }
  if (!o.dataSet.empty() || !o.faults.empty())
    throw std::invalid_argument("--data-set and --fault are for the simulator (--device sim)");
  if (o.device == "none") return;
  if (serial::isSerialDevice(o.device)) {
    const serial::SerialOptions line = serial::parseSerialDevice(o.device);
    const bool retriesGiven = o.device.find("retries=") != std::string::npos;
    link_ = std::make_unique<Link>(
        [line, this]() -> std::unique_ptr<hart::Transport> {
          auto port = std::make_unique<serial::SerialTransport>(line);
          note_ = port->note();
          return port;
        },
        retriesGiven ? line.retries : o.retries);
    return;
  }
  hartip::ClientOptions client;
  client.protocol = o.udp ? hartip::Protocol::Udp : hartip::Protocol::Tcp;
  const hartip::Endpoint endpoint = hartip::parseEndpoint(o.device);
  link_ = std::make_unique<Link>(
      [endpoint, client]() -> std::unique_ptr<hart::Transport> {
        return std::make_unique<hartip::ClientTransport>(endpoint, client);
      },
      o.retries);
}

Device::~Device() = default;

Connection Device::connection() const {
  if (!link_) return Connection::None;
  return link_->lost() ? Connection::Lost : Connection::Online;
}

Identified Device::reconnect(refhost::Host& host) {
  if (!link_) throw std::invalid_argument("no device to reconnect to");
  const std::string before = addressOf(host);
  if (!link_->reopen()) {
    Identified out;
    out.result.error = link_->lastError();
    out.message = "the device cannot be reached: " + link_->lastError();
    return out;
  }
  Identified out = identify(host);
  const std::string after = addressOf(host);
  if (out.ok() && !before.empty() && before != after) {
    // The old device's values mean nothing for this one: only what this
    // device just said stays.
    out.otherDevice = true;
    host.forgetDeviceValues();
    for (const auto& [name, value] : out.result.stored) {
      host.setValue(name, value);
      host.markFromDevice(name);
    }
    out.message = "another device answered (unique address " + after + " instead of " + before +
                  "): the values of the old device were dropped";
  }
  return out;
}

Identified Device::identify(refhost::Host& host) {
  if (!link_) throw std::invalid_argument("no device to identify");
  link_->allCommands();  // command 0 goes to any device
  Identified out = identifyDevice(host, *link_);
  if (!out.ok() || !out.identity || !expected_) return out;
  out.notDescribed = session::notDescribed(*out.identity, *expected_);
  if (out.described()) return out;
  out.message = "identified a device the description is not for: " + out.notDescribed;
  if (force_)
    out.message += " (forced: every command goes to it)";
  else
    link_->onlyUniversalCommands(out.notDescribed);
  return out;
}

nlohmann::json identifiedJson(const Identified& identified) {
  nlohmann::json out = {{"message", identified.message}, {"described", identified.described()}};
  if (identified.identity) out["device"] = identityJson(*identified.identity);
  if (!identified.described()) out["reason"] = identified.notDescribed;
  if (identified.otherDevice) out["otherDevice"] = true;
  return out;
}

Identified identifyDevice(refhost::Host& host, hart::Transport& transport) {
  Identified out;
  out.result = identify(host, transport);
  if (out.result.reply) out.identity = identityOfFrame(*out.result.reply);
  if (out.ok())
    out.message = "identified";
  else
    out.message = "the device did not identify itself: " + out.result.failure();
  return out;
}

}  // namespace qvr::session
