// The record of every host call, in order, with its arguments.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/types.hpp"

namespace qvr::refhost {

struct Call {
  std::string on;  // the object called, e.g. "IKernel" or "IDDVariable parTankShape"
  std::string op;  // the operation, e.g. "GetVariable"
  nlohmann::json args = nlohmann::json::array();
};

class Recorder {
 public:
  void add(std::string on, std::string op, nlohmann::json args = nlohmann::json::array()) {
    failIfDue(op);
    if (paused_ == 0) calls_.push_back({std::move(on), std::move(op), std::move(args)});
  }
  const std::vector<Call>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // Number of recorded calls of one operation whose first argument is arg.
  std::size_t count(const std::string& op, const std::string& arg) const;

  // Calls made while a Pause lives are not recorded (the host's own
  // book-keeping, such as computing a variable it was asked for).
  class Pause {
   public:
    explicit Pause(Recorder& r) : r_(r) { ++r_.paused_; }
    ~Pause() { --r_.paused_; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    Recorder& r_;
  };

  // Injected host failure, for trying the component's failure paths: with
  // failAfterCalls set to k, k more host calls are made and the next one
  // throws host::HostError instead (paused calls count too). Unset again
  // once it has thrown.
  std::optional<std::size_t> failAfterCalls;

 private:
  void failIfDue(const std::string& op) {
    if (!failAfterCalls) return;
    if (*failAfterCalls == 0) {
      failAfterCalls.reset();
      throw host::HostError("injected failure of host call " + op);
    }
    --*failAfterCalls;
  }

  std::vector<Call> calls_;
  int paused_ = 0;
};

nlohmann::json toJson(const std::vector<Call>& calls);

}  // namespace qvr::refhost
