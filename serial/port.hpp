// A serial port for HART: opened exclusively, 1200 baud, 8 data bits, odd
// parity, 1 stop bit, raw (no echo, no canonical input, no flow control,
// no CR/NL mapping) whatever state the port was left in. Errors are
// marked in the input (see MarkDecoder) so that a parity error is seen.
//
// A pseudo-terminal takes neither parity nor the modem lines: the port
// says so in note() and works all the same, so that the code that drives
// a modem runs unchanged on a pty pair.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/frame_finder.hpp"

namespace qvr::serial {

// The port cannot be opened or configured, or it failed (a modem pulled
// out): the message names the port.
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Port {
 public:
  // Opens and configures PATH; throws PortError (no such port, not a
  // terminal, held by another program, no permission).
  explicit Port(const std::string& path);
  // Takes an open descriptor (one end of a pty pair) and configures it;
  // no lock is taken. The port closes it.
  Port(int fd, std::string name);
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // What could not be set (parity, modem lines), for people; empty when all was.
  const std::string& note() const { return note_; }
  bool modemLines() const { return modemLines_; }

  // Raises (true) or drops RTS; nothing when the port has no modem lines.
  void setRts(bool on);
  // Writes everything; throws PortError when the port fails.
  void write(std::span<const std::uint8_t> bytes);
  // Waits until written bytes have left.
  void drain();
  // Drops what was received and not yet read.
  void flushInput();
  // Waits up to `wait` for bytes and appends them (errors flagged). Returns
  // false when nothing came in time; throws PortError when the port failed
  // or hung up.
  bool read(std::chrono::microseconds wait, std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& errors);

 private:
  void configure();
  [[noreturn]] void fail(const std::string& what, int error) const;

  int fd_ = -1;
  std::string path_;
  std::string note_;
  bool locked_ = false;
  bool marked_ = false;
  bool modemLines_ = false;
  MarkDecoder decoder_;
};

}  // namespace qvr::serial
