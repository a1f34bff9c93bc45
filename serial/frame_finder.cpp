#include "serial/frame_finder.hpp"

namespace qvr::serial {

namespace {

// Asynchronous physical layer, and a frame type a frame can have.
bool validDelimiter(std::uint8_t d) {
  if ((d & 0x18) != 0) return false;
  const std::uint8_t type = d & 0x07;
  return type == static_cast<std::uint8_t>(hart::FrameType::Burst) ||
         type == static_cast<std::uint8_t>(hart::FrameType::Request) ||
         type == static_cast<std::uint8_t>(hart::FrameType::Reply);
}

}  // namespace

Found findFrame(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> errors) {
  const std::size_t n = bytes.size();
  const auto bad = [&](std::size_t i) { return i < errors.size() && errors[i] != 0; };
  std::size_t pos = 0;
  while (pos < n) {
    if (bytes[pos] != kPreamble || bad(pos)) {
      ++pos;
      continue;
    }
    std::size_t runEnd = pos;
    while (runEnd < n && bytes[runEnd] == kPreamble && !bad(runEnd)) ++runEnd;
    if (runEnd == n) {
      // Preambles at the end: a message may be starting.
      Found found;
      found.consumed = pos;
      return found;
    }
    const std::size_t run = runEnd - pos;
    const std::uint8_t delimiter = bytes[runEnd];
    if (run < kStartPreambles || bad(runEnd) || !validDelimiter(delimiter)) {
      pos = runEnd + 1;
      continue;
    }
    Found found;
    found.delimiter = runEnd;
    found.preambles = run;
    const std::size_t address = (delimiter & hart::kLongAddressBit) ? 5 : 1;
    const std::size_t expansion = (delimiter >> 5) & 0x03;
    const std::size_t header = 1 + address + expansion + 2;  // through the byte count
    if (n - runEnd < header) {
      found.kind = Found::Kind::Incomplete;
      found.consumed = pos;
      return found;
    }
    const std::size_t total = header + bytes[runEnd + header - 1] + 1;
    if (n - runEnd < total) {
      found.kind = Found::Kind::Incomplete;
      found.consumed = pos;
      return found;
    }
    found.size = total;
    for (std::size_t i = runEnd; i < runEnd + total; ++i)
      if (bad(i)) found.parityError = true;
    found.parsed = hart::parseFrame(bytes.subspan(runEnd, total));
    if (found.parityError || !found.parsed) {
      found.kind = Found::Kind::Garbled;
      found.consumed = runEnd + 1;
      if (found.parityError) {
        found.parsed.frame.reset();
        found.parsed.error = hart::FrameError::ChecksumMismatch;
        found.parsed.message = "a byte of the frame was received with a parity error";
      }
      return found;
    }
    found.kind = Found::Kind::Frame;
    found.consumed = runEnd + total;
    return found;
  }
  Found none;
  none.consumed = n;
  return none;
}

void MarkDecoder::decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& bytes,
                         std::vector<std::uint8_t>& errors) {
  for (const std::uint8_t c : raw) {
    switch (state_) {
      case State::Plain:
        if (c == 0xFF) {
          state_ = State::Escape;
        } else {
          bytes.push_back(c);
          errors.push_back(0);
        }
        break;
      case State::Escape:
        if (c == 0xFF) {
          bytes.push_back(0xFF);
          errors.push_back(0);
          state_ = State::Plain;
        } else if (c == 0x00) {
          state_ = State::Error;
        } else {
          // Not a mark the port makes: keep both as they came.
          bytes.push_back(0xFF);
          errors.push_back(0);
          bytes.push_back(c);
          errors.push_back(0);
          state_ = State::Plain;
        }
        break;
      case State::Error:
        bytes.push_back(c);
        errors.push_back(1);
        state_ = State::Plain;
        break;
    }
  }
}

}  // namespace qvr::serial
