#include "ui/method_runner.hpp"

#include <stdexcept>

namespace qvr::ui {

using nlohmann::json;

MethodRunner::MethodRunner(std::chrono::milliseconds watchdog) : watchdog_(watchdog) {}

MethodRunner::~MethodRunner() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    if (running_) abortRequested_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool MethodRunner::start(const std::string& method, Body body) {
  std::lock_guard lock(mutex_);
  if (running_) return false;
  if (worker_.joinable()) worker_.join();  // the last one has ended: only its thread is left
  running_ = true;
  method_ = method;
  steps_.clear();
  prompt_.reset();
  answer_.reset();
  result_.reset();
  abortRequested_ = false;
  abandoned_ = false;
  lastPoll_ = std::chrono::steady_clock::now();
  worker_ = std::thread([this, method, body = std::move(body)] {
    json result;
    try {
      result = body(*this);
    } catch (const std::exception& e) {
      result = {{"method", method}, {"error", e.what()}};
    }
    finish(std::move(result));
  });
  return true;
}

void MethodRunner::finish(json result) {
  {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    prompt_.reset();
    running_ = false;
  }
  changed_.notify_all();
}

bool MethodRunner::watchdogExpired() const { return std::chrono::steady_clock::now() - lastPoll_ > watchdog_; }

refhost::Answer MethodRunner::ask(const refhost::PromptEvent& prompt) {
  std::unique_lock lock(mutex_);
  prompt_ = json{{"number", prompt.number}, {"text", prompt.text}};
  answer_.reset();
  // Woken by an answer or an abort; the watchdog is checked in between.
  const auto slice =
      std::min<std::chrono::milliseconds>(watchdog_ / 4 + std::chrono::milliseconds(1), std::chrono::milliseconds(250));
  while (!answer_ && !abortRequested_ && !abandoned_) {
    if (watchdogExpired()) abandoned_ = true;
    changed_.wait_for(lock, slice);
  }
  refhost::Answer given = answer_.value_or(refhost::Answer::Abort);
  // This prompt took the abort: the following steps (the abort methods) run.
  if (!answer_) abortRequested_ = false;
  prompt_.reset();
  answer_.reset();
  return given;
}

bool MethodRunner::stopRequested() {
  std::lock_guard lock(mutex_);
  if (!abandoned_ && watchdogExpired()) {
    abandoned_ = true;
    abortRequested_ = true;
  }
  const bool stop = abortRequested_;
  abortRequested_ = false;
  return stop;
}

void MethodRunner::observe(json step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
}

json MethodRunner::state() {
  std::lock_guard lock(mutex_);
  lastPoll_ = std::chrono::steady_clock::now();
  return {{"running", running_},
          {"method", method_ ? json(*method_) : json(nullptr)},
          {"steps", steps_},
          {"prompt", prompt_ ? *prompt_ : json(nullptr)},
          {"result", result_ ? *result_ : json(nullptr)}};
}

bool MethodRunner::answer(refhost::Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (!prompt_ || answer_) return false;
    answer_ = answer;
    lastPoll_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
  return true;
}

bool MethodRunner::abort() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return false;
    abortRequested_ = true;
    lastPoll_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
  return true;
}

bool MethodRunner::running() {
  std::lock_guard lock(mutex_);
  return running_;
}

void MethodRunner::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !running_; });
}

}  // namespace qvr::ui
