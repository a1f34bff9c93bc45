// What changed on the host, for every page that follows it: the revision
// of the host's values (it counts every change of a value the host holds or
// of whether the device gave it) and changes of the session's facts
// (connection, tag, progress). The server streams them to the pages as
// Server-Sent Events (GET /api/events).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "refhost/host.hpp"

namespace qvr::ui {

struct Event {
  std::uint64_t sequence = 0;  // of every event, in order
  std::string type;            // "revision" or "session"
  nlohmann::json data;         // {"revision", "names"?, "client"?}
};

class EventHub {
 public:
  // More names than this in one change are not listed: the page then
  // shows everything anew.
  static constexpr std::size_t kMaxNames = 200;

  std::uint64_t revision() const;
  std::uint64_t sequence() const;
  // Values changed: the revision counts up. `names` are the variables that
  // changed (none: not known), `client` the page whose request changed
  // them ("" when none, e.g. a method's run).
  std::uint64_t valuesChanged(const std::vector<std::string>& names, const std::string& client);
  // The session's facts changed (what GET /api/session tells).
  void sessionChanged();

  // The events after `seen` (a sequence number), waiting up to `timeout`
  // for one; empty on timeout or once closed. A follower that fell so far
  // behind that its events are gone gets one revision event without names.
  std::vector<Event> after(std::uint64_t seen, std::chrono::milliseconds timeout);

  // Ends every wait at once, and every wait after it.
  void close();
  bool closed() const;

 private:
  static constexpr std::size_t kKept = 64;
  void push(std::string type, nlohmann::json data);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t revision_ = 0;
  std::uint64_t sequence_ = 0;
  std::deque<Event> recent_;
  bool closed_ = false;
};

// The host's values and which of them the device gave, at one moment: what
// changed since is what a change of revision names.
class ValueSnapshot {
 public:
  explicit ValueSnapshot(const refhost::Host& host);
  // The variables whose value, or whether the device gave it, differs now.
  std::vector<std::string> changedIn(const refhost::Host& host) const;

 private:
  std::map<std::string, host::Value> values_;
  std::set<std::string> fromDevice_;
};

}  // namespace qvr::ui
