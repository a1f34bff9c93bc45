/*
 * Lets page followers learn of host changes. EventHub keeps two counters under one mutex:
 * `sequence_`, which numbers every event, and `revision_`, which counts only value changes.
 * valuesChanged and sessionChanged append through push to a queue of the latest kKept events and
 * wake every waiter. after() blocks until an event beyond the caller's sequence exists or the hub
 * is closed. ValueSnapshot records the host's values and the names the device gave, and changedIn
 * later compares them with the host to find the names to pass to valuesChanged.
 */
#include "ui/events.hpp"

#include <algorithm>
#include <iterator>

namespace qvr::ui {

using nlohmann::json;

std::uint64_t EventHub::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

std::uint64_t EventHub::sequence() const {
  std::lock_guard lock(mutex_);
  return sequence_;
}

// The list of names is left out when it is empty or longer than kMaxNames. A follower getting a
// revision without names then has to treat every value as changed.
std::uint64_t EventHub::valuesChanged(const std::vector<std::string>& names, const std::string& client) {
  std::lock_guard lock(mutex_);
  ++revision_;
  json data = {{"revision", revision_}};
  if (!names.empty() && names.size() <= kMaxNames) data["names"] = names;
  if (!client.empty()) data["client"] = client;
  push("revision", std::move(data));
  return revision_;
}

void EventHub::sessionChanged() {
  std::lock_guard lock(mutex_);
  // The session event carries the current revision but does not advance it.
  push("session", {{"revision", revision_}});
}

// Callers hold `mutex_`. The sequence is increased before the event is stored, so the kept events
// stay in ascending order.
void EventHub::push(std::string type, json data) {
  recent_.push_back({++sequence_, std::move(type), std::move(data)});
  if (recent_.size() > kKept) recent_.pop_front();
  changed_.notify_all();
}

std::vector<Event> EventHub::after(std::uint64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || sequence_ > seen; });
  if (closed_ || sequence_ <= seen) return {};
  // Gone from the kept events: one change that names nothing says "all".
  if (recent_.front().sequence > seen + 1) return {{sequence_, "revision", {{"revision", revision_}}}};
  std::vector<Event> out;
  for (const auto& event : recent_)
    if (event.sequence > seen) out.push_back(event);
  return out;
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool EventHub::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

ValueSnapshot::ValueSnapshot(const refhost::Host& host) : values_(host.values()) {
  for (const auto& [name, value] : values_)
    if (host.fromDevice(name)) fromDevice_.insert(name);
}

std::vector<std::string> ValueSnapshot::changedIn(const refhost::Host& host) const {
  std::vector<std::string> changed;
  const auto& now = host.values();
  auto before = values_.begin();
  // Both maps are ordered by name: one walk over both.
  for (const auto& [name, value] : now) {
    // Names that sort before the current one exist only in the snapshot, so they were removed from
    // the host.
    while (before != values_.end() && before->first < name) {
      changed.push_back(before->first);  // gone
      ++before;
    }
    const bool had = before != values_.end() && before->first == name;
    if (!had || !(before->second == value) || (fromDevice_.count(name) != 0) != host.fromDevice(name))
      changed.push_back(name);
    if (had) ++before;
  }
  for (; before != values_.end(); ++before) changed.push_back(before->first);
  return changed;
}

}  // namespace qvr::ui
