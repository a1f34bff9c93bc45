// A QLR 2xx transmitter as a HART slave at the byte level. It answers the
// 26 commands of its device table from its own store, addressed by
// its unique address in long frames and by its polling address (command 0
// only) in short frames; a frame that is garbled or meant for another
// device gets no answer. Writes follow the device's rules, as its device
// table (device_table.hpp) gives them: the access code (the device's own
// codes, settable), overspill protection mode, ranges and enumerations.
//
// Behind a HART-IP server it is a HART-IP device: it tells the server which
// requests are for another device, and the server answers those itself.
//
// Start values are the factory's, or those of a JSON data set
// (simulator/data_set.hpp). Faults can be injected (simulator/faults.hpp).
// All operations may be called from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hart/frame.hpp"
#include "hart/transport.hpp"
#include "simulator/commands.hpp"
#include "simulator/data_set.hpp"
#include "simulator/faults.hpp"
#include "simulator/store.hpp"

namespace qvr::simulator {

// One code as the command line writes it: "user=517", "service=729" or
// "debug=864" (a code 0..65535, what parOperationCode holds). Throws
// std::invalid_argument naming what is wrong.
void setAccessCode(AccessCodes& codes, std::string_view written);

class Simulator final : public hart::AddressedSlave {
 public:
  Simulator();  // factory values
  explicit Simulator(const nlohmann::json& dataSet);
  ~Simulator() override;

  std::optional<hart::Bytes> answer(std::span<const std::uint8_t> request) override;
  bool isForAnotherDevice(std::span<const std::uint8_t> request) const override;

  // Start values on top of the current ones; throw DataSetError.
  void loadDataSet(const nlohmann::json& dataSet);
  void loadDataSetFile(const std::string& path);

  // Faults: a parsed fault, or specs as on the command line (throws
  // FaultTextError).
  void addFault(const Fault& fault);
  void addFaults(std::string_view specs);
  void clearFaults();
  std::vector<Fault> faults() const;

  // The device's access codes (factory: user 517, service 729, debug 864).
  void setAccessCodes(const AccessCodes& codes);
  AccessCodes accessCodes() const;

  // Addressing.
  hart::UniqueAddress uniqueAddress() const;
  std::uint8_t pollingAddress() const;

  // The device's state, for tests and tools.
  host::Value value(const std::string& variable) const;
  std::optional<host::Value> parameter(int index) const;
  // Table line 1..32 as (level, volume).
  std::pair<double, double> tableLine(int line) const;
  // Sets a value as a data set entry does (throws DataSetError).
  void setValue(const std::string& variable, const host::Value& value);
  // The device status the next answer to a primary master would carry,
  // injected bits left out.
  std::uint8_t deviceStatus() const;
  bool configurationChanged() const;
  unsigned restarts() const;
  // Requests received so far (the count fail-exchange refers to).
  std::uint64_t exchanges() const;

  const DeviceTable& deviceTable() const { return *deviceTable_; }

 private:
  std::uint8_t statusFor(Master master) const;
  std::optional<hart::Bytes> reply(const hart::Frame& request, hart::Bytes data) const;
  bool addressedToMe(const hart::Frame& frame) const;
  Behaviour behaviour() const;
  const Fault* commandFault(Fault::Kind kind, std::uint8_t command) const;
  void restart();

  mutable std::mutex mutex_;
  std::unique_ptr<const DeviceTable> deviceTable_;
  Store store_;
  std::vector<Fault> faults_;
  std::uint64_t exchanges_ = 0;
};

}  // namespace qvr::simulator
