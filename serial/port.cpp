#include "serial/port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvr::serial {

Port::Port(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENODEV || e == ENXIO) throw PortError("serial port " + path + ": no such port");
    if (e == EBUSY) throw PortError("serial port " + path + " is held by another program");
    if (e == EACCES)
      throw PortError("serial port " + path + ": permission denied (is the user in the port's group, e.g. dialout?)");
    throw PortError("serial port " + path + ": cannot open: " + std::strerror(e));
  }
  if (!::isatty(fd_)) {
    ::close(fd_);
    fd_ = -1;
    throw PortError(path + " is not a serial port (not a terminal)");
  }
  // Two programs on one loop would interleave their frames: the advisory
  // lock keeps out those that ask, TIOCEXCL those that do not.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    if (e == EWOULDBLOCK) throw PortError("serial port " + path + " is held by another program");
    throw PortError("serial port " + path + ": cannot lock: " + std::strerror(e));
  }
  locked_ = true;
  ::ioctl(fd_, TIOCEXCL);
  try {
    configure();
  } catch (...) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

Port::Port(int fd, std::string name) : fd_(fd), path_(std::move(name)) {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  configure();
}

Port::~Port() {
  if (fd_ < 0) return;
  if (locked_) {
    // Another program may open the port once this one is done with it.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
  }
  ::close(fd_);
}

void Port::fail(const std::string& what, int error) const {
  throw PortError("serial port " + path_ + ": " + what + ": " + std::strerror(error));
}

void Port::configure() {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) fail("cannot read its settings", errno);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                                      IMAXBEL);
  t.c_iflag |= INPCK | PARMRK;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | PARENB | PARODD | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, B1200);
  ::cfsetospeed(&t, B1200);
  // A pseudo-terminal may refuse parity or speed outright rather than
  // ignore them: then the port goes on raw without what it refused.
  std::string missing;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
      termios before{};
      ::tcgetattr(fd_, &before);
      ::cfsetispeed(&t, ::cfgetispeed(&before));
      ::cfsetospeed(&t, ::cfgetospeed(&before));
      if (::tcsetattr(fd_, TCSANOW, &t) != 0) fail("cannot set raw mode", errno);
    }
  }

  termios got{};
  if (::tcgetattr(fd_, &got) != 0) fail("cannot read its settings", errno);
  if ((got.c_lflag & (ICANON | ECHO)) != 0 || (got.c_iflag & (IXON | ICRNL)) != 0 || (got.c_oflag & OPOST) != 0)
    throw PortError("serial port " + path_ + " does not take raw mode");
  if ((got.c_cflag & (PARENB | PARODD)) != (PARENB | PARODD)) {
    missing = "odd parity";
    // Without parity there is no parity error to mark, and not every
    // pseudo-terminal doubles a received 0xFF as the mark asks.
    got.c_iflag &= ~static_cast<tcflag_t>(INPCK | PARMRK);
    if (::tcsetattr(fd_, TCSANOW, &got) != 0) fail("cannot set raw mode", errno);
    if (::tcgetattr(fd_, &got) != 0) fail("cannot read its settings", errno);
  }
  marked_ = (got.c_iflag & PARMRK) != 0 && (got.c_iflag & IGNPAR) == 0;
  if (::cfgetospeed(&got) != B1200) missing += std::string(missing.empty() ? "" : ", ") + "1200 baud";

  // The modem may draw its power from DTR; keyed modems listen to RTS.
  int dtr = TIOCM_DTR;
  modemLines_ = ::ioctl(fd_, TIOCMBIS, &dtr) == 0;
  if (!modemLines_) missing += std::string(missing.empty() ? "" : ", ") + "the modem lines (RTS, DTR)";
  if (!missing.empty())
    note_ = "serial port " + path_ + " takes no " + missing + " (a pseudo-terminal?): going on without";
}

void Port::setRts(bool on) {
  if (!modemLines_) return;
  int rts = TIOCM_RTS;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &rts) != 0) fail("cannot set RTS", errno);
}

void Port::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      const int r = ::poll(&p, 1, 1000);
      if (r < 0 && errno != EINTR) fail("cannot wait to write", errno);
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (p.revents & POLLOUT) == 0)
        throw PortError("serial port " + path_ + ": the line hung up (modem unplugged?)");
      continue;
    }
    fail("write failed (modem unplugged?)", n < 0 ? errno : EIO);
  }
}

void Port::drain() {
  while (::tcdrain(fd_) != 0) {
    if (errno == EINTR) continue;
    fail("cannot wait for the bytes to leave (modem unplugged?)", errno);
  }
}

void Port::flushInput() {
  ::tcflush(fd_, TCIFLUSH);
  decoder_.reset();
}

bool Port::read(std::chrono::microseconds wait, std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& errors) {
  pollfd p{fd_, POLLIN, 0};
  const int timeoutMs = wait.count() <= 0 ? 0 : static_cast<int>((wait.count() + 999) / 1000);
  const int r = ::poll(&p, 1, timeoutMs);
  if (r < 0) {
    if (errno == EINTR) return false;
    fail("cannot wait for bytes", errno);
  }
  if (r == 0) return false;
  std::uint8_t raw[512];
  const ssize_t n = ::read(fd_, raw, sizeof raw);
  if (n > 0) {
    const std::span<const std::uint8_t> got(raw, static_cast<std::size_t>(n));
    if (marked_) {
      decoder_.decode(got, bytes, errors);
    } else {
      bytes.insert(bytes.end(), got.begin(), got.end());
      errors.insert(errors.end(), got.size(), 0);
    }
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  // End of file on a terminal is a hang-up: the other end of a pty closed,
  // or the modem went away.
  if (n == 0) throw PortError("serial port " + path_ + ": the line hung up (modem unplugged?)");
  fail("read failed (modem unplugged?)", errno);
}

}  // namespace qvr::serial
