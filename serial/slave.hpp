// A HART slave (the simulator) on a serial line: takes the requests it finds
// on the line, answers those the slave answers, behind the preambles the
// device sends, within the slave's time-out. A frame with a bad check byte
// or parity error, a reply or burst frame of another device, and junk are
// passed over. The line model (serial/line.hpp) paces the bytes and adds
// the line's faults.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "hart/transport.hpp"
#include "serial/line.hpp"
#include "serial/port.hpp"

namespace qvr::serial {

class SlaveLine {
 public:
  // How many preambles go before a reply (the device's own setting).
  using Preambles = std::function<unsigned()>;

  // `waitForPeer`: the port is the device's end of a pty pair, and a master
  // that closes its end is waited for instead of being a failure.
  SlaveLine(hart::Slave& slave, Port& port, LineModel line, Preambles replyPreambles, bool waitForPeer);
  ~SlaveLine();
  SlaveLine(const SlaveLine&) = delete;
  SlaveLine& operator=(const SlaveLine&) = delete;

  // Serves until requestStop(); throws PortError when the port fails.
  void serve();
  // Async-signal-safe: sets a flag and writes a byte to a pipe.
  void requestStop() noexcept;

  std::uint64_t answered() const { return answered_.load(); }

 private:
  void received(std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& errors);
  void scan();
  void respond(std::span<const std::uint8_t> reply, std::chrono::steady_clock::time_point requestEnd);
  void emit(std::vector<std::uint8_t> bytes);
  void corrupt(std::vector<std::uint8_t>& bytes);
  bool waitStop(std::chrono::microseconds wait);

  hart::Slave& slave_;
  Port& port_;
  LineModel line_;
  Preambles preambles_;
  bool waitForPeer_;
  int stopPipe_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> answered_{0};
  std::mt19937 noise_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> errors_;
  std::chrono::steady_clock::time_point lineClock_{};  // when the last byte received was on the line
};

}  // namespace qvr::serial
