#include "fuzz/script.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "frame/declarations.hpp"
#include "hart/transport.hpp"
#include "host/component.hpp"
#include "refhost/host.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/run.hpp"
#include "simulator/simulator.hpp"

namespace qvr::fuzz {

void Tally::add(const Tally& other) {
  calls += other.calls;
  complete += other.complete;
  hostFailures += other.hostFailures;
  methodRuns += other.methodRuns;
  methodErrors += other.methodErrors;
  for (const auto& [request, n] : other.byRequest) byRequest[request] += n;
  findings.insert(findings.end(), other.findings.begin(), other.findings.end());
}

namespace {

using host::Ptr;
using host::Value;

// The script's bytes; reads past the end give zero and mark it used up.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  std::uint8_t byte() { return done() ? (++at_, std::uint8_t{0}) : bytes_[at_++]; }
  std::uint64_t word() {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | byte();
    return w;
  }
  std::string text(std::size_t max) {
    std::string s(byte() % (max + 1), '\0');
    for (auto& c : s) c = static_cast<char>(byte());
    return s;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A name: one from a catalogue, a near miss of it, or garbage.
std::string nameFrom(Reader& r, const std::vector<std::string>& catalogue) {
  std::string name = catalogue.empty() ? std::string("x") : catalogue[r.byte() % catalogue.size()];
  switch (r.byte() % 12) {
    case 0: {  // case changed
      const std::size_t at = r.byte() % name.size();
      name[at] = static_cast<char>(std::isupper(static_cast<unsigned char>(name[at])) ? std::tolower(name[at])
                                                                                      : std::toupper(name[at]));
      return name;
    }
    case 1:  // one letter off
      name[r.byte() % name.size()] ^= static_cast<char>(1 + r.byte() % 31);
      return name;
    case 2:
      return "";
    case 3: {  // very long
      std::string longer;
      while (longer.size() < 4096) longer += name;
      return longer;
    }
    case 4:  // embedded NUL
      return name.substr(0, name.size() / 2) + std::string(1, '\0') + name.substr(name.size() / 2);
    case 5:
      return r.text(40);
    case 6:
      return name + name.back();
    default:
      return name;
  }
}

std::vector<std::string> relationNames(host::ItemKind kind) {
  std::vector<std::string> names;
  for (const auto& d : frame::relations())
    if (d.kind == kind) names.push_back(d.name);
  return names;
}

// Every catalogue, by the index a script uses.
const std::vector<std::string>& catalogue(int which) {
  static const std::vector<std::vector<std::string>> all = {frame::variableNames(),
                                                            frame::commandNames(),
                                                            frame::menuNames(),
                                                            frame::methodNames(),
                                                            relationNames(host::ItemKind::RefreshRelation),
                                                            relationNames(host::ItemKind::UnitRelation),
                                                            frame::itemArrayNames(),
                                                            frame::collectionNames()};
  return all[static_cast<std::size_t>(which) % all.size()];
}

enum Catalogue { kVariables, kCommands, kMenus, kMethods, kRefresh, kUnit, kArrays, kCollections };

// A current value of any kind, at and beyond the edges of each width.
Value valueFrom(Reader& r) {
  static const std::int64_t ints[] = {0,
                                      1,
                                      -1,
                                      127,
                                      128,
                                      255,
                                      256,
                                      -129,
                                      32767,
                                      32768,
                                      65535,
                                      65536,
                                      -32769,
                                      std::numeric_limits<std::int32_t>::max(),
                                      std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1,
                                      std::numeric_limits<std::int32_t>::min(),
                                      std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1,
                                      std::numeric_limits<std::uint32_t>::max(),
                                      std::int64_t{std::numeric_limits<std::uint32_t>::max()} + 1,
                                      std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(),
                                      517,
                                      729,
                                      864,
                                      241,
                                      44,
                                      45,
                                      47,
                                      49};
  static const double reals[] = {std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::denorm_min(),
                                 -std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 1e300,
                                 -1e300,
                                 -0.0,
                                 0.5,
                                 static_cast<double>(std::numeric_limits<float>::max()) * 2,
                                 std::numeric_limits<double>::max(),
                                 9.2233720368547758e18,
                                 -9.2233720368547758e18,
                                 4294967296.0};
  switch (r.byte() % 8) {
    case 0:
      return std::monostate{};
    case 1:
    case 2:
      return ints[r.byte() % std::size(ints)];
    case 3:
      return static_cast<std::int64_t>(r.word());
    case 4:
      return reals[r.byte() % std::size(reals)];
    case 5:
      return std::bit_cast<double>(r.word());
    case 6:
      return r.text(24);
    default: {
      std::string long_text(r.byte() * 64u, 'x');
      if (!long_text.empty()) long_text[long_text.size() / 2] = '\0';
      return long_text;
    }
  }
}

// Which object a request hands over: the declared one of that name, the
// declared one of another name, a fresh one, or none.
enum class Pick { Own, Other, Fresh, None };

class Run {
 public:
  explicit Run(Tally& tally) : tally_(tally), model_(QVR_CreateDDDataModel(&host_.factory())) {
    host_.initAll(*model_);
  }
  ~Run() { session::detach(host_); }

  void step(Reader& r) {
    switch (r.byte() % 20) {
      case 0:
      case 1:
        return variableRequest(r, "ComputeVarAttrs");
      case 2:
        return variableRequest(r, "ComputeVarType");
      case 3:
      case 4:
        return variableRequest(r, "ComputeVarValidity");
      case 5:
        return commandRequest(r);
      case 6:
        return simpleRequest<host::IDDMenu>(r, "ComputeMenuAttrs", kMenus);
      case 7:
        return simpleRequest<host::IDDMethod>(r, "ComputeMethodAttrs", kMethods);
      case 8:
        return simpleRequest<host::IDDMethod>(r, "ComputeMethodValidity", kMethods);
      case 9:
        return simpleRequest<host::IDDRefreshRelation>(r, "ComputeRefreshSpecifier", kRefresh);
      case 10:
        return simpleRequest<host::IDDUnitRelation>(r, "ComputeUnitSpecifier", kUnit);
      case 11:
        return simpleRequest<host::IDDItemArray>(r, "ComputeArrayAttrs", kArrays);
      case 12:
        return simpleRequest<host::IDDCollection>(r, "ComputeCollectionAttrs", kCollections);
      case 13:
        return otherRequest(r);
      case 14:
        return executeMethodBody(r);
      case 15:
      case 16:
        host_.setValue(nameFrom(r, catalogue(kVariables)), valueFrom(r));
        return;
      case 17:
        return hostDamage(r);
      case 18:
        failAfter_ = r.byte() % 64;  // the next request's host call number failAfter_+1 throws
        return;
      default:
        if (r.byte() % 4 == 0) return methodRun(r);
        host_.setValue(catalogue(kVariables)[r.byte() % catalogue(kVariables).size()], valueFrom(r));
        return;
    }
  }

 private:
  // The object handed over for a request on `name` of kind T.
  template <class T>
  Ptr<T> object(Pick pick, const std::string& name, int which, Reader& r) {
    if (pick == Pick::None) return nullptr;
    if (pick == Pick::Fresh) return fresh<T>();
    const auto& names = catalogue(which);
    const std::string& own = pick == Pick::Own ? name : names[r.byte() % names.size()];
    Ptr<T> obj = declared<T>(own);
    return obj ? obj : fresh<T>();
  }
  template <class T>
  Ptr<T> declared(const std::string& name) {
    if constexpr (std::is_same_v<T, host::IDDVariable>) return host_.variable(name);
    if constexpr (std::is_same_v<T, host::IDDCommand>) return host_.command(name);
    if constexpr (std::is_same_v<T, host::IDDMenu>) return host_.menu(name);
    if constexpr (std::is_same_v<T, host::IDDMethod>) return host_.method(name);
    if constexpr (std::is_same_v<T, host::IDDRefreshRelation>) return host_.refreshRelation(name);
    if constexpr (std::is_same_v<T, host::IDDUnitRelation>) return host_.unitRelation(name);
    if constexpr (std::is_same_v<T, host::IDDItemArray>) return host_.itemArray(name);
    if constexpr (std::is_same_v<T, host::IDDCollection>) return host_.collection(name);
    return nullptr;
  }
  template <class T>
  Ptr<T> fresh() {
    auto& f = host_.factory();
    if constexpr (std::is_same_v<T, host::IDDVariable>) return f.NewVariable();
    if constexpr (std::is_same_v<T, host::IDDCommand>) return f.NewCommand();
    if constexpr (std::is_same_v<T, host::IDDMenu>) return f.NewMenu();
    if constexpr (std::is_same_v<T, host::IDDMethod>) return f.NewMethod();
    if constexpr (std::is_same_v<T, host::IDDRefreshRelation>) return f.NewRefreshRelation();
    if constexpr (std::is_same_v<T, host::IDDUnitRelation>) return f.NewUnitRelation();
    if constexpr (std::is_same_v<T, host::IDDItemArray>) return f.NewItemArray();
    if constexpr (std::is_same_v<T, host::IDDCollection>) return f.NewCollection();
    return nullptr;
  }

  static Pick pickFrom(Reader& r) {
    const auto b = r.byte() % 16;
    return b < 11 ? Pick::Own : b < 13 ? Pick::Other : b < 15 ? Pick::Fresh : Pick::None;
  }
  host::KernelPtr kernelFrom(Reader& r) const { return r.byte() % 32 == 0 ? nullptr : host_.kernel(); }
  host::ComponentModelPtr modelFrom(Reader& r) const { return r.byte() % 32 == 0 ? nullptr : host_.componentModel(); }

  // Makes one component call: a normal return is complete (then `check`
  // looks at what it wrote), host::HostError is a clean failure, anything
  // else is a finding.
  template <class Call, class Check>
  void call(const std::string& request, const std::string& name, Call&& body, Check&& check) {
    ++tally_.calls;
    ++tally_.byRequest[request];
    host_.recorder.failAfterCalls = std::exchange(failAfter_, std::nullopt);
    try {
      body();
      host_.recorder.failAfterCalls.reset();
      ++tally_.complete;
      if (auto fault = check(); !fault.empty()) finding(request, name, fault);
    } catch (const host::HostError&) {
      host_.recorder.failAfterCalls.reset();
      ++tally_.hostFailures;
    } catch (const std::exception& e) {
      host_.recorder.failAfterCalls.reset();
      finding(request, name, std::string("threw ") + e.what());
    } catch (...) {
      host_.recorder.failAfterCalls.reset();
      finding(request, name, "threw something that is not an exception");
    }
  }
  void finding(const std::string& request, const std::string& name, const std::string& what) {
    if (tally_.findings.size() < 100) tally_.findings.push_back(request + "(" + printable(name) + "): " + what);
  }
  static std::string printable(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 60)) out += (c >= 32 && c < 127) ? c : '?';
    return s.size() > 60 ? out + "..." : out;
  }
  bool inCatalogue(int which, const std::string& name) const {
    const auto& names = catalogue(which);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  void variableRequest(Reader& r, const std::string& request) {
    const std::string name = nameFrom(r, catalogue(kVariables));
    const Pick pick = pickFrom(r);
    Ptr<host::IDDVariable> obj = object<host::IDDVariable>(pick, name, kVariables, r);
    auto ref = std::dynamic_pointer_cast<refhost::RefVariable>(obj);
    if (ref) {
      // The host offers the object clean, so that what is there afterwards
      // is what this call wrote.
      ref->computed = true;
      ref->classFlags = {};
      if (ref->type) {
        ref->type->enumEntries.clear();
        ref->type->bitEnumEntries.clear();
      }
    }
    const auto kernel = kernelFrom(r);
    const auto model = modelFrom(r);
    const bool attrs = request != "ComputeVarValidity";
    call(
        request, name,
        [&] {
          if (request == "ComputeVarAttrs") model_->ComputeVarAttrs(kernel, model, name, obj);
          if (request == "ComputeVarType") model_->ComputeVarType(kernel, model, name, obj);
          if (!attrs) model_->ComputeVarValidity(kernel, model, name, obj);
        },
        [&]() -> std::string {
          if (!attrs || !ref || !inCatalogue(kVariables, name)) return {};
          return variableFault(*ref);
        });
  }

  // A variable's attributes reported complete: every class flag written,
  // every enumeration entry with its value and description.
  static std::string variableFault(const refhost::RefVariable& var) {
    for (const auto& flag : var.classFlags)
      if (!flag) return "a class flag left unwritten";
    if (!var.type) return {};
    for (const auto& [index, entry] : var.type->enumEntries)
      if (!entry->value || !entry->description) return "enumeration entry " + std::to_string(index) + " half-written";
    return {};
  }

  void commandRequest(Reader& r) {
    const std::string name = nameFrom(r, catalogue(kCommands));
    Ptr<host::IDDCommand> obj = object<host::IDDCommand>(pickFrom(r), name, kCommands, r);
    auto ref = std::dynamic_pointer_cast<refhost::RefCommand>(obj);
    if (ref) ref->transactions->transactions.clear();
    const auto kernel = kernelFrom(r);
    const auto model = modelFrom(r);
    call(
        "ComputeCmdAttrs", name, [&] { model_->ComputeCmdAttrs(kernel, model, name, obj); },
        [&]() -> std::string {
          if (!ref || !inCatalogue(kCommands, name)) return {};
          if (!ref->number) return "command number unwritten";
          if (ref->transactions->transactions.empty()) return "no transaction";
          for (const auto& t : ref->transactions->transactions)
            if (!t->number || !t->request || !t->reply) return "a transaction half-written";
          return {};
        });
  }

  template <class T>
  void simpleRequest(Reader& r, const std::string& request, int which) {
    const std::string name = nameFrom(r, catalogue(which));
    Ptr<T> obj = object<T>(pickFrom(r), name, which, r);
    const auto kernel = kernelFrom(r);
    const auto model = modelFrom(r);
    call(
        request, name,
        [&] {
          if constexpr (std::is_same_v<T, host::IDDMenu>) model_->ComputeMenuAttrs(kernel, model, name, obj);
          if constexpr (std::is_same_v<T, host::IDDMethod>) {
            if (request == "ComputeMethodAttrs")
              model_->ComputeMethodAttrs(kernel, model, name, obj);
            else
              model_->ComputeMethodValidity(kernel, model, name, obj);
          }
          if constexpr (std::is_same_v<T, host::IDDRefreshRelation>)
            model_->ComputeRefreshSpecifier(kernel, model, name, obj);
          if constexpr (std::is_same_v<T, host::IDDUnitRelation>)
            model_->ComputeUnitSpecifier(kernel, model, name, obj);
          if constexpr (std::is_same_v<T, host::IDDItemArray>) model_->ComputeArrayAttrs(kernel, model, name, obj);
          if constexpr (std::is_same_v<T, host::IDDCollection>)
            model_->ComputeCollectionAttrs(kernel, model, name, obj);
        },
        [] { return std::string(); });
  }

  // The kinds without items on this device, and the compiler attributes.
  void otherRequest(Reader& r) {
    const std::string name = nameFrom(r, catalogue(r.byte()));
    switch (r.byte() % 3) {
      case 0: {
        Ptr<host::IDDEditDisplay> obj;
        call(
            "ComputeEditDisplayAttrs", name,
            [&] { model_->ComputeEditDisplayAttrs(host_.kernel(), host_.componentModel(), name, obj); },
            [] { return std::string(); });
        return;
      }
      case 1: {
        Ptr<host::IDDWriteAsOne> obj;
        call(
            "ComputeWriteAsOneSpecifier", name,
            [&] { model_->ComputeWriteAsOneSpecifier(host_.kernel(), host_.componentModel(), name, obj); },
            [] { return std::string(); });
        return;
      }
      default:
        call(
            "GetCompilerAttrs", "", [&] { model_->GetCompilerAttrs(); }, [] { return std::string(); });
    }
  }

  // A method body run directly, without a device (or with the one a method
  // run attached).
  void executeMethodBody(Reader& r) {
    const std::string name = nameFrom(r, catalogue(kMethods));
    Ptr<host::IDDItem> item;
    if (r.byte() % 8 != 0) {
      auto method = host_.method(inCatalogue(kMethods, name) ? name : catalogue(kMethods)[0]);
      if (method) item = method->AsItem();
    }
    bool inAbort = r.byte() % 4 == 0;
    host_.methods.answers.clear();
    for (int n = r.byte() % 4; n > 0; --n)
      host_.methods.answers.push_back(r.byte() % 3 == 0 ? refhost::Answer::Abort : refhost::Answer::Ok);
    call(
        "ExecuteMethodBody", name,
        [&] { model_->ExecuteMethodBody(host_.kernel(), host_.componentModel(), name, item, inAbort); },
        [] { return std::string(); });
  }

  // The host taking things away: a variable, array or collection look-up
  // that gives nothing, a missing element or member.
  void hostDamage(Reader& r) {
    switch (r.byte() % 4) {
      case 0:
        host_.missing.insert(catalogue(kVariables)[r.byte() % catalogue(kVariables).size()]);
        return;
      case 1:
        host_.missing.insert(nameFrom(r, catalogue(r.byte() % 2 ? kArrays : kCollections)));
        return;
      case 2:
        host_.droppedElements.insert(
            {catalogue(kArrays)[r.byte() % catalogue(kArrays).size()], static_cast<std::int32_t>(r.byte() % 40) - 4});
        return;
      default: {
        const auto& collections = catalogue(kCollections);
        const std::string collection = collections[r.byte() % collections.size()];
        host_.droppedMembers.insert({collection, nameFrom(r, catalogue(kVariables))});
        return;
      }
    }
  }

  // A declared method run as the host runs it, against a simulator with an
  // exchange that gets no answer and random answers to prompts.
  void methodRun(Reader& r) {
    if (!device_) {
      device_ = std::make_unique<Device>();
      try {
        session::identify(host_, device_->transport);
      } catch (const std::exception&) {
      }
      session::attach(host_, device_->transport);
    }
    device_->sim.clearFaults();
    if (r.byte() % 2) device_->sim.addFaults("fail-exchange:" + std::to_string(1 + r.byte() % 24));
    static const char* const others[] = {"comm-error:*",  "silent:*",    "response:*=5",
                                         "status:*=0x10", "clamp-range", "refuse-manual-lin"};
    if (r.byte() % 4 == 0) device_->sim.addFaults(others[r.byte() % std::size(others)]);
    session::RunOptions options;
    for (int n = r.byte() % 6; n > 0; --n)
      options.answers.push_back(r.byte() % 3 == 0 ? refhost::Answer::Abort : refhost::Answer::Ok);
    if (r.byte() % 4 == 0) options.abortAt = 1 + r.byte() % 12;
    const auto& methods = catalogue(kMethods);
    const std::string name = methods[r.byte() % methods.size()];
    ++tally_.methodRuns;
    call(
        "method run", name,
        [&] {
          const nlohmann::json run = session::runMethod(host_, *model_, name, options);
          if (run.contains("error")) ++tally_.methodErrors;
        },
        [] { return std::string(); });
  }

  struct Device {
    simulator::Simulator sim;
    hart::InProcessTransport transport{sim};
  };

  Tally& tally_;
  refhost::Host host_;
  std::unique_ptr<host::IDDDataModel> model_;
  std::unique_ptr<Device> device_;
  std::optional<std::size_t> failAfter_;
};

}  // namespace

Tally runScript(std::span<const std::uint8_t> script) {
  Tally tally;
  Reader reader(script);
  Run run(tally);
  while (!reader.done()) run.step(reader);
  return tally;
}

}  // namespace qvr::fuzz
