#include "serial/slave.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "hart/frame.hpp"
#include "serial/frame_finder.hpp"

namespace qvr::serial {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// A message that stops for this long is abandoned (the line allows less
// than a character between two; this is lenient for a busy machine).
constexpr microseconds kGap = characters(5);
// A master that went away is looked for again this often.
constexpr microseconds kPeerPoll{20'000};

// A burst frame as a device in burst mode sends it between replies: the
// reply's address, command 1 (unit code and primary variable).
hart::Bytes burstFrameLike(std::span<const std::uint8_t> reply) {
  const auto parsed = hart::parseFrame(reply);
  hart::Frame frame = parsed ? *parsed.frame : hart::shortFrame(hart::FrameType::Burst, 0, 1);
  frame.type = hart::FrameType::Burst;
  frame.burstMode = true;
  frame.expansion.clear();
  frame.command = 1;
  const std::uint8_t status = frame.data.size() >= 2 ? frame.data[1] : 0;
  const std::uint8_t pv[] = {45, 0x40, 0x20, 0x00, 0x00};  // metres, 2.5
  frame.data = hart::replyData(0, status, pv);
  return hart::buildFrame(frame);
}

}  // namespace

SlaveLine::SlaveLine(hart::Slave& slave, Port& port, LineModel line, Preambles replyPreambles, bool waitForPeer)
    : slave_(slave),
      port_(port),
      line_(line),
      preambles_(std::move(replyPreambles)),
      waitForPeer_(waitForPeer),
      noise_(line.noiseSeed) {
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the stop pipe");
}

SlaveLine::~SlaveLine() {
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void SlaveLine::requestStop() noexcept {
  stop_.store(true);
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &byte, 1);
}

bool SlaveLine::waitStop(microseconds wait) {
  pollfd p{stopPipe_[0], POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(std::max<long>(0, (wait.count() + 999) / 1000)));
  return stop_.load();
}

void SlaveLine::corrupt(std::vector<std::uint8_t>& bytes) {
  if (line_.noiseRate <= 0) return;
  std::bernoulli_distribution hit(line_.noiseRate);
  std::uniform_int_distribution<int> bit(0, 7);
  for (auto& b : bytes)
    if (hit(noise_)) b = static_cast<std::uint8_t>(b ^ (1u << bit(noise_)));
}

void SlaveLine::emit(std::vector<std::uint8_t> bytes) {
  corrupt(bytes);
  if (!line_.paced) {
    port_.write(bytes);
    return;
  }
  // A character reaches the other end when its stop bit has: it is handed
  // over one character time after it started.
  auto arrives = Clock::now() + kCharacterTime;
  for (std::size_t i = 0; i < bytes.size() && !stop_.load(); ++i) {
    std::this_thread::sleep_until(arrives);
    port_.write(std::span<const std::uint8_t>(&bytes[i], 1));
    arrives += kCharacterTime;
  }
}

void SlaveLine::respond(std::span<const std::uint8_t> reply, Clock::time_point requestEnd) {
  std::this_thread::sleep_until(requestEnd + line_.turnaround() + line_.slow);
  const unsigned count = std::clamp(preambles_ ? preambles_() : 5u, 2u, 20u);
  if (line_.burst) {
    std::vector<std::uint8_t> burst(count, kPreamble);
    const hart::Bytes frame = burstFrameLike(reply);
    burst.insert(burst.end(), frame.begin(), frame.end());
    emit(std::move(burst));
  }
  std::vector<std::uint8_t> wire(count, kPreamble);
  wire.insert(wire.end(), reply.begin(), reply.end());
  emit(std::move(wire));
  ++answered_;
}

void SlaveLine::received(std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& errors) {
  corrupt(bytes);
  // The master's bytes arrive at once over the pty; on the line each would
  // have taken its character time, the first from when it was sent.
  const auto now = Clock::now();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    lineClock_ = line_.paced ? std::max(now, lineClock_) + kCharacterTime : now;
  if (line_.echo) port_.write(bytes);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  errors_.insert(errors_.end(), errors.begin(), errors.end());
  scan();
}

void SlaveLine::scan() {
  for (;;) {
    const Found found = findFrame(bytes_, errors_);
    if (found.kind == Found::Kind::Frame && found.parsed.frame->type == hart::FrameType::Request) {
      const auto request = found.bytes(bytes_);
      const hart::Bytes copy(request.begin(), request.end());
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
      errors_.erase(errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
      // What is still in the buffer came after the request.
      const auto requestEnd = lineClock_ - kCharacterTime * static_cast<long>(line_.paced ? bytes_.size() : 0);
      if (const auto reply = slave_.answer(copy)) respond(*reply, requestEnd);
      continue;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
    errors_.erase(errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
    // A garbled frame, or another device's reply or burst frame: look on.
    if (found.kind == Found::Kind::None || found.kind == Found::Kind::Incomplete) return;
  }
}

void SlaveLine::serve() {
  std::vector<std::uint8_t> bytes, errors;
  while (!stop_.load()) {
    pollfd fds[2] = {{port_.fd(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // While a message is incomplete, a pause ends it.
    const int wait = bytes_.empty() ? -1 : static_cast<int>((kGap.count() + 999) / 1000);
    const int r = ::poll(fds, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw PortError("serial port " + port_.path() + ": cannot wait for bytes");
    }
    if (stop_.load()) break;
    if (r == 0) {
      // The message stopped halfway: whatever follows its delimiter may
      // still hold a message start.
      const Found found = findFrame(bytes_, errors_);
      const std::size_t drop = found.kind == Found::Kind::Incomplete ? found.delimiter + 1 : bytes_.size();
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
      errors_.erase(errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(drop));
      scan();
      continue;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    bytes.clear();
    errors.clear();
    try {
      if (!port_.read(microseconds(0), bytes, errors)) continue;
    } catch (const PortError&) {
      if (!waitForPeer_) throw;
      // No master holds the other end of the pty now: wait for the next.
      bytes_.clear();
      errors_.clear();
      waitStop(kPeerPoll);
      continue;
    }
    try {
      received(bytes, errors);
    } catch (const PortError&) {
      if (!waitForPeer_) throw;
      bytes_.clear();
      errors_.clear();
    }
  }
}

}  // namespace qvr::serial
