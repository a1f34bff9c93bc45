#include "session/scan.hpp"

#include <cstdio>
#include <stdexcept>

#include "codec/client.hpp"
#include "session/identity.hpp"

namespace qvr::session {

namespace {

constexpr int kHighestPollingAddress = 63;
constexpr int kNewerRevision = 6;  // HART 6 and 7 allow polling addresses up to 63
constexpr std::int32_t kReadTag = 13;

std::string textOf(const host::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

}  // namespace

ScanRange parseScanRange(const std::string& text) {
  int first = 0, last = 0;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &tail);
  if (n == 1 && text.find('-') == std::string::npos) last = first;
  if ((n != 1 && n != 2) || (n == 1 && text.find('-') != std::string::npos) || first < 0 ||
      last > kHighestPollingAddress || first > last)
    throw std::invalid_argument("polling addresses are A-B with 0 <= A <= B <= 63, not '" + text + "'");
  return {first, last, false};
}

nlohmann::json scan(refhost::Host& host, Link& link, const Identity& description, ScanRange range,
                    const std::function<void(const std::string&)>& progress) {
  auto identify = codec::computeCommand(host, 0);
  auto readTag = codec::computeCommand(host, kReadTag);
  if (!identify) throw std::invalid_argument("the description has no command 0");
  nlohmann::json found = nlohmann::json::array();
  for (int address = range.first; address <= range.last; ++address) {
    if (progress)
      progress("scan: polling address " + std::to_string(address) + " of " + std::to_string(range.first) + "-" +
               std::to_string(range.last) + ", " + std::to_string(found.size()) + " found");
    if (link.lost() && !link.resumeAfterSilence()) throw ConnectionLost(std::string(kConnectionLost) + ": " + link.lastError());
    const codec::Addressing at{static_cast<std::uint8_t>(address), link.primaryMaster()};
    const codec::ExchangeResult answer = codec::exchange(host, *identify, 0, link, at);
    if (!answer.succeeded() || !answer.reply) continue;
    const auto identity = identityOfFrame(*answer.reply);
    if (!identity) continue;
    nlohmann::json device = identityJson(*identity);
    device["pollingAddress"] = address;
    device["described"] = notDescribed(*identity, description).empty();
    device["tag"] = nullptr;
    if (readTag) {
      const codec::ExchangeResult tag = codec::exchange(host, *readTag, 0, link, at);
      if (tag.succeeded()) device["tag"] = textOf(host.value("tag"));
    }
    found.push_back(device);
    if (range.widenForNewerDevices && identity->hartRevision >= kNewerRevision) range.last = kHighestPollingAddress;
  }
  if (link.lost()) link.resumeAfterSilence();
  return found;
}

}  // namespace qvr::session
