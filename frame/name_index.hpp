// Exact, case-sensitive whole-name look-up over one item kind's names,
// built once from the declaration order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvr::frame {

// An open-addressed table of (hash, position) slots, at most a quarter
// full. A look-up hashes the name where it lies (no copy), goes to the
// name's slot and compares the whole name only where the hash matches: its
// cost follows the name's length, never its place in declaration order or
// the size of the kind. (std::unordered_map with std::string keys does not
// give that: below 21 entries libstdc++ scans its node list in order and
// compares every name on the way.)
class NameIndex {
 public:
  explicit NameIndex(const std::vector<std::string>& names) : names_(names) {
    std::size_t size = 8;
    while (size < 4 * names.size()) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (find(names[i])) continue;  // a repeated name keeps its first position
      const std::size_t hash = hashOf(names[i]);
      std::size_t at = hash & mask_;
      while (slots_[at].position != kFree) at = (at + 1) & mask_;
      slots_[at] = Slot{hash, i};
    }
  }

  // Position in declaration order, or nothing for an unknown name.
  std::optional<std::size_t> find(std::string_view name) const {
    const std::size_t hash = hashOf(name);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == kFree) return std::nullopt;
      if (slot.hash == hash && names_[slot.position] == name) return slot.position;
    }
  }

 private:
  static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  struct Slot {
    std::size_t hash = 0;
    std::size_t position = kFree;
  };
  static std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

  std::vector<std::string> names_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace qvr::frame
