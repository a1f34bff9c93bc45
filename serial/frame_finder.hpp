// Finding HART frames in the bytes a serial line delivers. Pure functions
// over a buffer, so that both ends of the line and the fuzz tests use the
// same code.
//
// On the line a frame follows its preambles (0xFF). A receiver takes two
// good preambles and a valid delimiter as the start of a message, so a
// frame whose first preambles were lost is still found; anything else
// before it (noise, the end of another frame) is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/frame.hpp"

namespace qvr::serial {

inline constexpr std::uint8_t kPreamble = 0xFF;
// Preambles a receiver needs before the delimiter to see a message start.
inline constexpr std::size_t kStartPreambles = 2;

struct Found {
  enum class Kind {
    None,        // no message start in the bytes
    Incomplete,  // a message has started; more bytes are needed
    Garbled,     // a whole frame arrived but a byte had a parity error or the check byte is wrong
    Frame,       // a good frame
  };
  Kind kind = Kind::None;
  // Bytes the caller may drop from the front of the buffer: through the
  // frame (Frame), through its delimiter (Garbled, so that a frame hidden
  // in what was taken for this one is still found), up to the message
  // start (Incomplete), all but trailing preambles (None).
  std::size_t consumed = 0;
  std::size_t delimiter = 0;      // offset of the delimiter (Incomplete, Garbled, Frame)
  std::size_t preambles = 0;      // good preambles before it
  std::size_t size = 0;           // delimiter to check byte (Garbled, Frame)
  hart::FrameParseResult parsed;  // Frame: the frame; Garbled: what is wrong
  bool parityError = false;       // Garbled by a byte's parity, not by the check byte

  // The frame's bytes (delimiter to check byte) inside the buffer searched.
  std::span<const std::uint8_t> bytes(std::span<const std::uint8_t> buffer) const {
    return buffer.subspan(delimiter, size);
  }
};

// Finds the first message in `bytes`. `errors`, when not empty, has one
// entry per byte: non-zero for a byte received with a parity or framing
// error. Never reads outside the spans.
Found findFrame(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> errors = {});

// A port set to mark errors (PARMRK without IGNPAR) hands a received 0xFF
// over as 0xFF 0xFF and a character received with a parity or framing
// error as 0xFF 0x00 X. The decoder turns that back into bytes with an
// error flag each; a mark split across reads is kept until it completes.
class MarkDecoder {
 public:
  void decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& errors);
  void reset() { state_ = State::Plain; }

 private:
  enum class State { Plain, Escape, Error };
  State state_ = State::Plain;
};

}  // namespace qvr::serial
