// The serial line a master reaches a HART device by, written as one text:
//
//   serial:PATH[?OPTION=VALUE[&OPTION=VALUE]...]
//
//   address=N        polling address of the device, 0..63 (default 0)
//   master=primary|secondary                        (default primary)
//   preambles=N      preambles before every request, 5..20; the device's
//                    own wish (command 0) raises it, never lowers it
//                    (default 5)
//   rts=auto|keyed|inverted   how the modem's transmitter is keyed: the
//                    modem does it (auto), RTS raised while sending
//                    (keyed), RTS dropped while sending (inverted)
//   turnaround=MS    how long the modem needs after the last byte before
//                    RTS is released (default 0)
//   timeout=MS       how long the master waits for a reply to start
//                    (default: the master's link quiet time, RT1)
//   retries=N        how often a request without a valid reply goes again
//                    (default 3; the session's link does the retries)
//   echo=on|off      the modem hands back what was sent (default off)
//
// The line runs at 1200 baud, 11-bit characters (start, 8 data, odd
// parity, stop); the timing constants below are in those characters.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvr::serial {

inline constexpr int kBaud = 1200;
inline constexpr int kBitsPerCharacter = 11;
// How long one character takes on the line (9.17 ms at 1200 baud).
inline constexpr std::chrono::microseconds kCharacterTime{kBitsPerCharacter * 1'000'000 / kBaud};
constexpr std::chrono::microseconds characters(long count) { return kCharacterTime * count; }

// A slave starts its reply within the slave time-out (STO, 28 characters).
inline constexpr long kSlaveTimeOutCharacters = 28;
// A master that heard nothing for its link quiet time (RT1) takes the
// request as unanswered: 33 characters for a primary master, 41 for a
// secondary one, so that both never time out together.
inline constexpr long kPrimaryQuietCharacters = 33;
inline constexpr long kSecondaryQuietCharacters = 41;

inline constexpr unsigned kDefaultPreambles = 5;
inline constexpr unsigned kMinPreambles = 5;
inline constexpr unsigned kMaxPreambles = 20;

enum class Rts { Auto, Keyed, Inverted };

struct SerialOptions {
  std::string path;
  std::uint8_t pollingAddress = 0;
  bool primaryMaster = true;
  unsigned preambles = kDefaultPreambles;
  Rts rts = Rts::Auto;
  std::chrono::milliseconds turnaround{0};
  std::optional<std::chrono::milliseconds> timeout;  // none: RT1 of the master
  int retries = 3;
  bool echo = false;

  // How long the master waits for a reply to start.
  std::chrono::microseconds replyTimeout() const;
};

inline constexpr std::string_view kSerialPrefix = "serial:";
bool isSerialDevice(std::string_view device);

// Throws std::invalid_argument naming the option or value that is wrong.
SerialOptions parseSerialDevice(std::string_view device);

}  // namespace qvr::serial
