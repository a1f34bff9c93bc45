#include "hartip/log.hpp"

#include <array>
#include <iostream>

namespace qvr::hartip {
namespace {

constexpr std::array<std::string_view, 4> kNames{"error", "warning", "info", "debug"};

}  // namespace

std::string_view name(LogLevel level) { return kNames[static_cast<std::size_t>(level)]; }

std::optional<LogLevel> parseLogLevel(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == text) return static_cast<LogLevel>(i);
  return std::nullopt;
}

Logger::Logger(LogLevel level, std::ostream* out, std::string prefix)
    : level_(level), out_(out ? out : &std::cerr), prefix_(std::move(prefix)) {}

void Logger::log(LogLevel level, std::string_view text) {
  if (!enabled(level)) return;
  std::lock_guard lock(mutex_);
  *out_ << prefix_ << name(level) << ": " << text << std::endl;
}

}  // namespace qvr::hartip
