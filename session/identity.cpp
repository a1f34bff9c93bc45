#include "session/identity.hpp"

#include <algorithm>
#include <cstdio>

#include "hart/frame.hpp"

namespace qvr::session {

namespace {

constexpr std::size_t kStatusBytes = 2;
constexpr std::size_t kHart5Bytes = 12;  // 254 ... device id
constexpr std::size_t kHart7Bytes = 22;  // ... manufacturer, distributor, profile
constexpr int kExpandedFrom = 7;         // universal revision that expands the device type

std::int64_t bigEndian(std::span<const std::uint8_t> bytes) {
  std::int64_t value = 0;
  for (auto b : bytes) value = value << 8 | b;
  return value;
}

}  // namespace

std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  char two[3];
  for (auto b : bytes) {
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(b));
    out += two;
  }
  return out;
}

std::optional<DeviceIdentity> identityOf(std::span<const std::uint8_t> replyData) {
  if (replyData.size() < kStatusBytes + kHart5Bytes) return std::nullopt;
  const auto d = replyData.subspan(kStatusBytes);
  DeviceIdentity id;
  id.hartRevision = d[4];
  id.requestPreambles = d[3];
  id.deviceRevision = d[5];
  id.deviceId = bigEndian(d.subspan(9, 3));
  if (id.hartRevision >= kExpandedFrom) {
    if (d.size() < kHart7Bytes) return std::nullopt;
    id.deviceType = bigEndian(d.subspan(1, 2));
    id.manufacturer = bigEndian(d.subspan(17, 2));
  } else {
    id.manufacturer = d[1];
    id.deviceType = d[2];
  }
  // The long address: the device type bytes (the manufacturer's six low bits
  // first before HART 7) and the device id, master and burst bits clear.
  std::uint8_t address[5] = {static_cast<std::uint8_t>(d[1] & hart::kPollingAddressMask), d[2], d[9], d[10], d[11]};
  id.uniqueAddress = hexBytes(address);
  return id;
}

std::optional<DeviceIdentity> identityOfFrame(std::span<const std::uint8_t> replyFrame) {
  const auto parsed = hart::parseFrame(replyFrame);
  if (!parsed) return std::nullopt;
  return identityOf(parsed.frame->data);
}

std::string notDescribed(const DeviceIdentity& device, const Identity& description) {
  if (device.manufacturer == description.manufacturerId && device.deviceType == description.deviceType &&
      device.deviceRevision == description.deviceRevision)
    return "";
  return "the device is manufacturer " + std::to_string(device.manufacturer) + ", device type " +
         std::to_string(device.deviceType) + ", device revision " + std::to_string(device.deviceRevision) +
         " (HART " + std::to_string(device.hartRevision) + "); the description is for " + describe(description);
}

nlohmann::json identityJson(const DeviceIdentity& id) {
  return {{"hartRevision", id.hartRevision},   {"manufacturer", id.manufacturer}, {"deviceType", id.deviceType},
          {"deviceRevision", id.deviceRevision}, {"deviceId", id.deviceId},       {"uniqueAddress", id.uniqueAddress}};
}

bool isUniversalCommand(std::uint8_t command) {
  static constexpr std::uint8_t kUniversal[] = {0, 1, 2, 3, 6, 11, 12, 13, 15, 16, 17, 18, 38, 48};
  return std::find(std::begin(kUniversal), std::end(kUniversal), command) != std::end(kUniversal);
}

}  // namespace qvr::session
