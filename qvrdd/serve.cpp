#include "qvrdd/serve.hpp"

#include <csignal>
#include <iostream>

#include "hartip/server.hpp"
#include "simulator/simulator.hpp"

namespace qvr::tool {

namespace {

// The server a signal stops; requestStop is safe in a signal handler.
hartip::Server* gServing = nullptr;

extern "C" void stopServing(int) {
  if (gServing) gServing->requestStop();
}

}  // namespace

int serve(const DeviceOptions& device, const std::string& listen, std::uint16_t port) {
  if (device.device != "sim") throw std::invalid_argument("serve runs the simulator: leave --device at sim");
  simulator::Simulator sim;
  if (!device.dataSet.empty()) sim.loadDataSetFile(device.dataSet);
  for (const auto& f : device.faults) sim.addFaults(f);

  hartip::ServerOptions options;
  options.listenAddress = listen;
  options.port = port;
  options.protocol = device.udp ? hartip::Protocol::Udp : hartip::Protocol::Tcp;
  hartip::Server server(sim, options);
  server.start();
  gServing = &server;
  std::signal(SIGINT, stopServing);
  std::signal(SIGTERM, stopServing);
  std::cerr << "qvrdd: serving the simulated QLR 2xx over HART-IP/" << hartip::name(options.protocol) << " on "
            << listen << ":" << server.port() << std::endl;
  server.wait();
  gServing = nullptr;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::cerr << "qvrdd: stopped" << std::endl;
  return 0;
}

}  // namespace qvr::tool
