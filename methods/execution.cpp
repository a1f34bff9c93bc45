#include "methods/execution.hpp"

#include <utility>

#include "host/required.hpp"

namespace qvr::methods {

namespace {

constexpr std::int32_t kReadIndexParameter = 174;
constexpr std::int32_t kWriteIndexParameter = 175;
constexpr std::int32_t kIndexTransaction = 1;
constexpr const char* kParameterIndex = "variable_array_index";

}  // namespace

Execution::Execution(host::IDDDataModel& model, const host::KernelPtr& kernel,
                     const host::ComponentModelPtr& componentModel, std::string name, host::Ptr<host::IDDItem>& obj,
                     bool inAbort, host::IHostObjectFactory& factory)
    : model_(model),
      kernel_(kernel),
      componentModel_(componentModel),
      name_(std::move(name)),
      obj_(obj),
      inAbort_(inAbort),
      factory_(factory) {}

host::IDDMethodContext& Execution::context() {
  if (!context_) {
    if (!componentModel_) throw host::HostError("no ComponentModel to run '" + name_ + "'");
    context_ = host::required(componentModel_->GetMethodContext(obj_, name_), "GetMethodContext", name_);
  }
  return *context_;
}

std::int16_t Execution::intValue(const std::string& v) { return context().IntValue(v); }
std::int32_t Execution::longValue(const std::string& v) { return context().LongValue(v); }
double Execution::floatValue(const std::string& v) { return context().FloatValue(v); }

void Execution::assign(const std::string& variable, std::int32_t value, Width width) {
  if (width == Width::Int16)
    context().AssignInt(variable, static_cast<std::int16_t>(value));
  else
    context().AssignLong(variable, value);
}
void Execution::assignFloat(const std::string& variable, double value) { context().AssignFloat(variable, value); }
void Execution::copy(const std::string& destination, const std::string& source) {
  context().AssignVariable(destination, source);
}
void Execution::save() { context().SaveValues(); }

bool Execution::send(std::int32_t command, std::int32_t transaction) {
  context().SendCommandTrans(command, transaction);
  return abortCheck();
}
bool Execution::send(std::int32_t command) {
  context().SendCommand(command);
  return abortCheck();
}
bool Execution::sendWithStatus(std::int32_t command, const host::Ptr<host::IDDByteBuffer>& buffer) {
  context().SendWithStatus(command, buffer);
  return abortCheck();
}
bool Execution::displayResponseStatus(std::int32_t command, std::int32_t code) {
  context().DisplayResponseStatus(command, code);
  return abortCheck();
}
bool Execution::acknowledge(const std::string& prompt) {
  auto list = host::required(factory_.NewObjectCollection(), "NewObjectCollection", name_);
  context().SetPromptList(list);
  context().Acknowledge(prompt, 0);
  return abortCheck();
}

bool Execution::readIndexParameter(std::int32_t index, Width width) {
  assign(kParameterIndex, index, width);
  return send(kReadIndexParameter, kIndexTransaction);
}
bool Execution::writeIndexParameter(std::int32_t index, Width width) {
  assign(kParameterIndex, index, width);
  return send(kWriteIndexParameter, kIndexTransaction);
}

void Execution::addAbortMethod(const std::string& method) { context().AddAbortMethod(method); }

void Execution::commStatusHandling(std::int32_t mask, std::int32_t action) {
  context().SetCommStatusHandling(mask, action);
}
void Execution::deviceStatusHandling(std::int32_t mask, std::int32_t action) {
  context().SetDeviceStatusHandling(mask, action);
}
void Execution::extendedStatusHandling(std::int32_t mask, std::int32_t action) {
  context().SetExtendedStatusHandling(mask, action);
}
void Execution::noDeviceHandling(std::int32_t action) { context().SetNoDeviceHandling(action); }
void Execution::commErrorHandling(std::int32_t action) { context().SetCommErrorHandling(action); }
void Execution::responseCodeHandling(std::int32_t action) { context().SetResponseCodeHandling(action); }

bool Execution::abortCheck() {
  if (!context().IsAborted() || inAbort_) return false;
  for (const auto& ref : context().AbortMethods()) {
    if (!ref) throw host::HostError("AbortMethods holds an empty reference for '" + name_ + "'");
    bool nested = true;
    model_.ExecuteMethodBody(kernel_, componentModel_, ref->Name(), obj_, nested);
  }
  return true;
}

}  // namespace qvr::methods
