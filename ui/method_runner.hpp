// One device method at a time on a worker thread, with its prompts answered
// by the person at the page: the worker blocks at a prompt until the page
// answers or aborts; the page polls the steps so far. A page that stops
// polling (closed) has its method aborted through the method's abort path.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "refhost/method_context.hpp"

namespace qvr::ui {

class MethodRunner {
 public:
  // `watchdog`: a running method whose page has not polled for this long is
  // aborted.
  explicit MethodRunner(std::chrono::milliseconds watchdog = std::chrono::seconds(10));
  // Aborts a running method and waits for it to end.
  ~MethodRunner();
  MethodRunner(const MethodRunner&) = delete;
  MethodRunner& operator=(const MethodRunner&) = delete;

  // Runs `body` on the worker thread; it returns the run's JSON. False when
  // a method is running already.
  using Body = std::function<nlohmann::json(MethodRunner&)>;
  bool start(const std::string& method, Body body);

  // ---- for the body: what the host's method services ask ----
  // Blocks until the page answers the prompt, the method is aborted or the
  // page is gone (answered abort then).
  refhost::Answer ask(const refhost::PromptEvent& prompt);
  // True once after an abort was asked for (the next exchange or prompt
  // ends in abort; the abort methods then run undisturbed).
  bool stopRequested();
  // A step as it is recorded.
  void observe(nlohmann::json step);

  // ---- for the page ----
  // {"running", "method", "steps", "prompt", "result"}; counts as a poll.
  nlohmann::json state();
  // Answers the open prompt; false when none is open.
  bool answer(refhost::Answer answer);
  // The next exchange or prompt ends in abort; an open prompt is answered
  // abort. False when no method is running.
  bool abort();
  bool running();
  // Waits until the method (if any) has ended.
  void wait();

 private:
  bool watchdogExpired() const;  // with mutex_ held
  void finish(nlohmann::json result);

  const std::chrono::milliseconds watchdog_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread worker_;
  bool running_ = false;
  std::optional<std::string> method_;
  std::vector<nlohmann::json> steps_;
  std::optional<nlohmann::json> prompt_;  // {"number", "text"}
  std::optional<refhost::Answer> answer_;
  std::optional<nlohmann::json> result_;
  bool abortRequested_ = false;
  bool abandoned_ = false;  // the page is gone or the runner ends
  std::chrono::steady_clock::time_point lastPoll_;
};

}  // namespace qvr::ui
