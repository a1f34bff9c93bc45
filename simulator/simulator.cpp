#include "simulator/simulator.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "hart/encoding.hpp"
#include "simulator/process.hpp"

namespace qvr::simulator {
namespace {

using Lock = std::lock_guard<std::mutex>;
namespace status = hart::device_status;

constexpr std::uint8_t kIdentify = 0;
constexpr std::uint8_t kIdentifyByTag = 11;
constexpr std::size_t kAdditionalStatusBytes = 6;

bool isBroadcast(const hart::UniqueAddress& address) {
  return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

hart::UniqueAddress uniqueAddressOf(const Store& store) {
  return hart::makeUniqueAddress(static_cast<std::uint8_t>(store.integer("manufacturer_id")),
                                 static_cast<std::uint8_t>(store.integer("device_type")),
                                 static_cast<std::uint32_t>(store.integer("device_id")));
}

std::uint8_t pollingAddressOf(const Store& store) {
  return static_cast<std::uint8_t>(store.integer("polling_address"));
}

}  // namespace

void setAccessCode(AccessCodes& codes, std::string_view written) {
  const auto equals = written.find('=');
  const std::string_view level = written.substr(0, equals);
  std::int64_t* code = level == "user"      ? &codes.user
                       : level == "service" ? &codes.service
                       : level == "debug"   ? &codes.debug
                                            : nullptr;
  const std::string_view number = equals == std::string_view::npos ? "" : written.substr(equals + 1);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (!code || number.empty() || error != std::errc{} || end != number.data() + number.size() || value > 0xFFFF)
    throw std::invalid_argument("device code '" + std::string(written) +
                                "': expected user=CODE, service=CODE or debug=CODE with a code from 0 to 65535");
  *code = value;
}

Simulator::Simulator() : deviceTable_(std::make_unique<const DeviceTable>()), store_(factoryStore(*deviceTable_)) {}

Simulator::Simulator(const nlohmann::json& dataSet) : Simulator() { loadDataSet(dataSet); }

Simulator::~Simulator() = default;

std::optional<hart::Bytes> Simulator::answer(std::span<const std::uint8_t> request) {
  Lock lock(mutex_);
  ++exchanges_;
  for (const auto& fault : faults_)
    if (fault.kind == Fault::Kind::FailExchange && fault.value == exchanges_) return std::nullopt;

  const hart::FrameParseResult parsed = hart::parseFrame(request);
  if (!parsed || parsed.frame->type != hart::FrameType::Request || !addressedToMe(*parsed.frame)) return std::nullopt;
  const hart::Frame& frame = *parsed.frame;
  const std::uint8_t command = frame.command;
  if (commandFault(Fault::Kind::Silent, command)) return std::nullopt;
  if (const Fault* fault = commandFault(Fault::Kind::CommunicationError, command))
    return reply(frame, {static_cast<std::uint8_t>(hart::kCommunicationErrorBit | fault->value), 0});

  std::optional<CommandReply> result;
  const Fault* injected = commandFault(Fault::Kind::ResponseCode, command);
  const CommandLayout* layout = deviceTable_->command(command);
  // An injected error stops the command; an injected warning lets it run.
  if (injected && !(layout && layout->isWarning(static_cast<int>(injected->value)))) {
    result = CommandReply{static_cast<std::uint8_t>(injected->value), {}, false};
  } else {
    result = execute(store_, *deviceTable_, behaviour(), command, frame.data);
    if (!result) return std::nullopt;
    if (injected) result->code = static_cast<std::uint8_t>(injected->value);
  }

  const Master master = frame.primaryMaster ? Master::Primary : Master::Secondary;
  std::uint8_t deviceStatus = statusFor(master);
  store_.coldStart[static_cast<std::size_t>(master)] = false;
  for (const auto& fault : faults_)
    if (fault.kind == Fault::Kind::StatusBits && fault.appliesTo(command))
      deviceStatus |= static_cast<std::uint8_t>(fault.value);
  auto out = reply(frame, hart::replyData(result->code, deviceStatus, result->payload));
  if (result->restart) restart();
  return out;
}

bool Simulator::isForAnotherDevice(std::span<const std::uint8_t> request) const {
  Lock lock(mutex_);
  const hart::FrameParseResult parsed = hart::parseFrame(request);
  if (!parsed || parsed.frame->type != hart::FrameType::Request) return false;
  const hart::Frame& frame = *parsed.frame;
  if (!addressedToMe(frame)) return true;
  if (frame.command != kIdentifyByTag) return false;
  // Identify by tag names its device by the tag.
  const auto own = identifiesByTag(store_, *deviceTable_, frame.data);
  return own.has_value() && !*own;
}

bool Simulator::addressedToMe(const hart::Frame& frame) const {
  if (!frame.longAddress) return frame.command == kIdentify && frame.pollingAddress == pollingAddressOf(store_);
  if (frame.uniqueAddress == uniqueAddressOf(store_)) return true;
  return frame.command == kIdentifyByTag && isBroadcast(frame.uniqueAddress);
}

std::optional<hart::Bytes> Simulator::reply(const hart::Frame& request, hart::Bytes data) const {
  hart::Frame frame =
      request.longAddress
          ? hart::longFrame(hart::FrameType::Reply, uniqueAddressOf(store_), request.command, std::move(data))
          : hart::shortFrame(hart::FrameType::Reply, pollingAddressOf(store_), request.command, std::move(data));
  frame.primaryMaster = request.primaryMaster;
  frame.burstMode = store_.integer("burst_mode_select") == 1;
  return hart::buildFrame(frame);
}

std::uint8_t Simulator::statusFor(Master master) const {
  std::uint8_t bits = 0;
  if (store_.configurationChanged) bits |= status::kConfigurationChanged;
  if (store_.coldStart[static_cast<std::size_t>(master)]) bits |= status::kColdStart;
  for (std::size_t i = 0; i < kAdditionalStatusBytes; ++i)
    if (store_.integer("xmtr_specific_status_" + std::to_string(i)) != 0) bits |= status::kMoreStatusAvailable;
  if (store_.fixedCurrent || store_.integer("polling_address") != 0)
    bits |= status::kLoopCurrentFixed;
  else if (store_.currentSaturated)
    bits |= status::kLoopCurrentSaturated;
  if (store_.primaryOutOfLimits) bits |= status::kPrimaryVariableOutOfLimits;
  return bits;
}

Behaviour Simulator::behaviour() const {
  Behaviour b;
  for (const auto& fault : faults_) {
    if (fault.kind == Fault::Kind::RefuseManualLinearisation) b.refuseManualLinearisation = true;
    if (fault.kind == Fault::Kind::ClampOutOfRange) b.clampOutOfRange = true;
  }
  return b;
}

const Fault* Simulator::commandFault(Fault::Kind kind, std::uint8_t command) const {
  for (const auto& fault : faults_)
    if (fault.kind == kind && fault.appliesTo(command)) return &fault;
  return nullptr;
}

// A restart keeps the configuration, leaves fixed-current mode and reports
// a cold start to both masters.
void Simulator::restart() {
  store_.fixedCurrent.reset();
  store_.coldStart = {true, true};
  ++store_.restarts;
  refresh(store_, *deviceTable_);
}

void Simulator::loadDataSet(const nlohmann::json& dataSet) {
  Lock lock(mutex_);
  simulator::loadDataSet(store_, *deviceTable_, dataSet);
}

void Simulator::loadDataSetFile(const std::string& path) { loadDataSet(readDataSetFile(path)); }

void Simulator::addFault(const Fault& fault) {
  Lock lock(mutex_);
  faults_.push_back(fault);
}

void Simulator::addFaults(std::string_view specs) {
  const auto parsed = parseFaults(specs);
  Lock lock(mutex_);
  faults_.insert(faults_.end(), parsed.begin(), parsed.end());
}

void Simulator::clearFaults() {
  Lock lock(mutex_);
  faults_.clear();
}

std::vector<Fault> Simulator::faults() const {
  Lock lock(mutex_);
  return faults_;
}

void Simulator::setAccessCodes(const AccessCodes& codes) {
  Lock lock(mutex_);
  store_.codes = codes;
}

AccessCodes Simulator::accessCodes() const {
  Lock lock(mutex_);
  return store_.codes;
}

hart::UniqueAddress Simulator::uniqueAddress() const {
  Lock lock(mutex_);
  return uniqueAddressOf(store_);
}

std::uint8_t Simulator::pollingAddress() const {
  Lock lock(mutex_);
  return pollingAddressOf(store_);
}

host::Value Simulator::value(const std::string& variable) const {
  Lock lock(mutex_);
  return store_.value(variable);
}

std::optional<host::Value> Simulator::parameter(int index) const {
  Lock lock(mutex_);
  const auto p = deviceTable_->parameters().find(index);
  if (p == deviceTable_->parameters().end()) return std::nullopt;
  return store_.value(p->second);
}

std::pair<double, double> Simulator::tableLine(int line) const {
  Lock lock(mutex_);
  const auto& lines = deviceTable_->tableLines();
  if (line < 1 || line > static_cast<int>(lines.size())) throw std::out_of_range("table lines are 1 to 32");
  const auto& names = std::next(lines.begin(), line - 1)->second;
  return {store_.number(names.level), store_.number(names.volume)};
}

void Simulator::setValue(const std::string& variable, const host::Value& value) {
  nlohmann::json entry;
  if (const auto* i = std::get_if<std::int64_t>(&value))
    entry = *i;
  else if (const auto* d = std::get_if<double>(&value))
    entry = *d;
  else if (const auto* t = std::get_if<std::string>(&value))
    entry = *t;
  loadDataSet({{"values", {{variable, entry}}}});
}

std::uint8_t Simulator::deviceStatus() const {
  Lock lock(mutex_);
  return statusFor(Master::Primary);
}

bool Simulator::configurationChanged() const {
  Lock lock(mutex_);
  return store_.configurationChanged;
}

unsigned Simulator::restarts() const {
  Lock lock(mutex_);
  return store_.restarts;
}

std::uint64_t Simulator::exchanges() const {
  Lock lock(mutex_);
  return exchanges_;
}

}  // namespace qvr::simulator
