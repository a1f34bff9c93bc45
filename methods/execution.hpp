// One execution of a method body: the method context and the abort rule.
//
// A body is a short sequence of steps over an Execution. The steps that
// exchange with the device or the user (send, sendWithStatus, acknowledge,
// displayResponseStatus and the index parameter protocol) make the abort
// check and return true when the body must end there: the exchange ended in
// abort and this is not an abort method, so the registered abort methods
// have run. Bodies write `if (x.send(174, 1)) return;`.
#pragma once

#include <cstdint>
#include <string>

#include "host/component.hpp"

namespace qvr::methods {

// Assignment widths: AssignInt (16) or AssignLong (32).
enum class Width { Int16, Int32 };

class Execution {
 public:
  Execution(host::IDDDataModel& model, const host::KernelPtr& kernel, const host::ComponentModelPtr& componentModel,
            std::string name, host::Ptr<host::IDDItem>& obj, bool inAbort, host::IHostObjectFactory& factory);

  bool inAbort() const { return inAbort_; }
  host::IHostObjectFactory& factory() { return factory_; }

  // The method context, obtained on first use, so that a body may prepare
  // host objects before it.
  host::IDDMethodContext& context();

  // ---- values ----
  std::int16_t intValue(const std::string& variable);
  std::int32_t longValue(const std::string& variable);
  double floatValue(const std::string& variable);
  void assign(const std::string& variable, std::int32_t value, Width width);
  void assignFloat(const std::string& variable, double value);
  // copy destination <- source
  void copy(const std::string& destination, const std::string& source);
  void save();

  // ---- exchanges and prompts: true when the body must end ----
  bool send(std::int32_t command, std::int32_t transaction);
  bool send(std::int32_t command);
  bool sendWithStatus(std::int32_t command, const host::Ptr<host::IDDByteBuffer>& buffer);
  bool displayResponseStatus(std::int32_t command, std::int32_t code);
  // SetPromptList with a new empty collection, then Acknowledge(prompt, 0).
  bool acknowledge(const std::string& prompt);

  // The index parameter protocol: the index assigned to
  // variable_array_index with the given width, then command 174 (read) or
  // 175 (write) transaction 1, then the abort check.
  bool readIndexParameter(std::int32_t index, Width width);
  bool writeIndexParameter(std::int32_t index, Width width);

  void addAbortMethod(const std::string& method);

  // ---- handling switches ----
  void commStatusHandling(std::int32_t mask, std::int32_t action);
  void deviceStatusHandling(std::int32_t mask, std::int32_t action);
  void extendedStatusHandling(std::int32_t mask, std::int32_t action);
  void noDeviceHandling(std::int32_t action);
  void commErrorHandling(std::int32_t action);
  void responseCodeHandling(std::int32_t action);

 private:
  // After an exchange or prompt: if the execution was aborted and this is
  // not an abort method, runs the abort methods in registration order with
  // InAbort true and tells the body to end.
  bool abortCheck();

  host::IDDDataModel& model_;
  host::KernelPtr kernel_;
  host::ComponentModelPtr componentModel_;
  std::string name_;
  host::Ptr<host::IDDItem>& obj_;
  bool inAbort_;
  host::IHostObjectFactory& factory_;
  host::Ptr<host::IDDMethodContext> context_;
};

}  // namespace qvr::methods
