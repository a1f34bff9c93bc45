// What a host pays to read the device: every indexed parameter (command 174
// transaction 1) and every table line (transaction 2), one transaction per
// value as a host sends them, against the simulator in process and over
// HART-IP on loopback. "CodecOnly" is the host's side without a device (the
// command computed, the request built, a recorded reply taken); "WireOnly"
// is the codec alone (request frame built and reply taken).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "codec/client.hpp"
#include "hartip/client.hpp"
#include "hartip/server.hpp"
#include "host/component.hpp"
#include "refhost/host.hpp"
#include "simulator/simulator.hpp"

namespace {

namespace host = qvr::host;
using qvr::refhost::Host;

const std::string kReadIndexParameterName = "read_index_parameter";
constexpr std::int32_t kParameterTransaction = 1;
constexpr std::int32_t kTableTransaction = 2;
constexpr int kFirstTableIndex = 212;
constexpr int kTableLines = 32;

// One transaction of the read: the index variable, its value and the
// transaction that carries it.
struct Read {
  const char* indexVariable;
  std::int64_t index;
  std::int32_t transaction;
};

struct Device {
  Host host;
  std::unique_ptr<host::IDDDataModel> model{QVR_CreateDDDataModel(&host.factory())};
  qvr::simulator::Simulator simulator;
  std::unique_ptr<qvr::hartip::Server> server;
  std::unique_ptr<qvr::hart::Transport> transport;

  explicit Device(bool overHartIp) {
    host.initAll(*model);
    if (overHartIp) {
      qvr::hartip::ServerOptions options;
      options.port = 0;
      server = std::make_unique<qvr::hartip::Server>(simulator, options);
      server->start();
      transport = std::make_unique<qvr::hartip::ClientTransport>(qvr::hartip::Endpoint{"127.0.0.1", server->port()});
    } else {
      transport = std::make_unique<qvr::hart::InProcessTransport>(simulator);
    }
    auto identify = qvr::codec::computeCommand(host, "read_unique_identifier");
    qvr::codec::exchange(host, *identify, 0, *transport);
    host.recorder.clear();
  }

  // A host computes the command again for every index: the element the
  // transaction names follows the index variable's value.
  bool read(const Read& r) {
    host.setValue(r.indexVariable, r.index);
    auto command = qvr::codec::computeCommand(host, kReadIndexParameterName);
    const auto result = qvr::codec::exchange(host, *command, r.transaction, *transport);
    host.recorder.clear();
    return result.ok && result.responseCode == 0;
  }
};

std::vector<Read> parameterReads(Host& host) {
  std::vector<Read> reads;
  auto array = host.itemArray("variable_array_val");
  host.ensureComputed(array);
  for (const auto& e : array->elements->elements)
    reads.push_back({"variable_array_index", e->index, kParameterTransaction});
  return reads;
}

std::vector<Read> tableReads() {
  std::vector<Read> reads;
  for (int i = 0; i < kTableLines; ++i) reads.push_back({"Lin2index", kFirstTableIndex + i, kTableTransaction});
  return reads;
}

void readAll(benchmark::State& state, bool overHartIp, bool table) {
  Device d(overHartIp);
  const auto reads = table ? tableReads() : parameterReads(d.host);
  std::int64_t failed = 0;
  for (auto _ : state)
    for (const auto& r : reads)
      if (!d.read(r)) ++failed;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reads.size()));
  state.counters["failed"] = static_cast<double>(failed);
}

// The codec's part of the same reads: the command computed, the request
// built and the recorded reply taken into the host, no transport.
void codecOnly(benchmark::State& state, bool table) {
  Device d(false);
  const auto reads = table ? tableReads() : parameterReads(d.host);
  std::vector<std::pair<qvr::hart::Frame, qvr::hart::Bytes>> recorded;
  for (const auto& r : reads) {
    d.host.setValue(r.indexVariable, r.index);
    auto command = qvr::codec::computeCommand(d.host, kReadIndexParameterName);
    auto frame = qvr::codec::requestFrame(d.host, *command, r.transaction);
    auto reply = d.transport->exchange(qvr::hart::buildFrame(frame));
    recorded.emplace_back(frame, reply.value_or(qvr::hart::Bytes{}));
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      d.host.setValue(reads[i].indexVariable, reads[i].index);
      auto command = qvr::codec::computeCommand(d.host, kReadIndexParameterName);
      auto frame = qvr::codec::requestFrame(d.host, *command, reads[i].transaction);
      benchmark::DoNotOptimize(qvr::hart::buildFrame(frame));
      qvr::codec::ExchangeResult result;
      qvr::codec::takeReply(d.host, *command, reads[i].transaction, frame, recorded[i].second, result);
      d.host.recorder.clear();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reads.size()));
}

// The codec's own work: the commands are computed beforehand, the loop only
// builds the request frames and takes the recorded replies.
void wireOnly(benchmark::State& state, bool table) {
  Device d(false);
  const auto reads = table ? tableReads() : parameterReads(d.host);
  struct Prepared {
    host::Ptr<qvr::refhost::RefCommand> command;
    qvr::hart::Bytes reply;
  };
  std::vector<Prepared> prepared;
  for (const auto& r : reads) {
    d.host.setValue(r.indexVariable, r.index);
    auto command = qvr::codec::computeCommand(d.host, kReadIndexParameterName);
    auto frame = qvr::codec::requestFrame(d.host, *command, r.transaction);
    prepared.push_back({command, d.transport->exchange(qvr::hart::buildFrame(frame)).value_or(qvr::hart::Bytes{})});
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      d.host.setValue(reads[i].indexVariable, reads[i].index);
      auto frame = qvr::codec::requestFrame(d.host, *prepared[i].command, reads[i].transaction);
      benchmark::DoNotOptimize(qvr::hart::buildFrame(frame));
      qvr::codec::ExchangeResult result;
      qvr::codec::takeReply(d.host, *prepared[i].command, reads[i].transaction, frame, prepared[i].reply, result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reads.size()));
}

void BM_ReadParameters_InProcess(benchmark::State& s) { readAll(s, false, false); }
void BM_ReadParameters_HartIpTcp(benchmark::State& s) { readAll(s, true, false); }
void BM_ReadParameters_CodecOnly(benchmark::State& s) { codecOnly(s, false); }
void BM_ReadParameters_WireOnly(benchmark::State& s) { wireOnly(s, false); }
void BM_ReadTable_InProcess(benchmark::State& s) { readAll(s, false, true); }
void BM_ReadTable_HartIpTcp(benchmark::State& s) { readAll(s, true, true); }
void BM_ReadTable_CodecOnly(benchmark::State& s) { codecOnly(s, true); }
void BM_ReadTable_WireOnly(benchmark::State& s) { wireOnly(s, true); }

BENCHMARK(BM_ReadParameters_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParameters_HartIpTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParameters_CodecOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParameters_WireOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable_HartIpTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable_CodecOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable_WireOnly)->Unit(benchmark::kMillisecond);

}  // namespace
