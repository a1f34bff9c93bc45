// The server's log: one line a event, at a level (error, warning, info,
// debug); lines below the chosen level are not written. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qvr::hartip {

enum class LogLevel { Error, Warning, Info, Debug };

std::string_view name(LogLevel level);
// "error", "warning", "info" or "debug"; nothing for another text.
std::optional<LogLevel> parseLogLevel(std::string_view text);

class Logger {
 public:
  // Writes to out (which must outlive the logger), prefixing each line.
  explicit Logger(LogLevel level = LogLevel::Warning, std::ostream* out = nullptr,
                  std::string prefix = "HART-IP server: ");

  bool enabled(LogLevel level) const { return level <= level_; }
  void log(LogLevel level, std::string_view text);
  void error(std::string_view text) { log(LogLevel::Error, text); }
  void warning(std::string_view text) { log(LogLevel::Warning, text); }
  void info(std::string_view text) { log(LogLevel::Info, text); }
  void debug(std::string_view text) { log(LogLevel::Debug, text); }

 private:
  LogLevel level_;
  std::ostream* out_;
  std::string prefix_;
  std::mutex mutex_;
};

}  // namespace qvr::hartip
