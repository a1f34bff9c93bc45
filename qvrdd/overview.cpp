#include "qvrdd/overview.hpp"

#include <set>

#include "session/exchange_json.hpp"
#include "session/identity.hpp"
#include "session/menus.hpp"
#include "session/text_output.hpp"
#include "session/text_table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::tool {

namespace {

// Who answered, in one line.
std::string deviceLine(const session::Identified& identified) {
  if (!identified.ok() || !identified.identity) return identified.message;
  const auto& id = *identified.identity;
  std::string line = "manufacturer " + std::to_string(id.manufacturer) + ", device type " +
                     std::to_string(id.deviceType) + ", revision " + std::to_string(id.deviceRevision) +
                     ", device id " + std::to_string(id.deviceId) + ", HART " + std::to_string(id.hartRevision);
  if (!identified.described()) line += "; " + identified.message;
  return line;
}

std::string menuLabel(refhost::Host& host, const std::string& menu, const std::string& lang) {
  const auto computed = session::computedMenu(host, menu);
  return computed ? session::oneLine(session::textIn(computed->label, lang, menu)) : menu;
}

}  // namespace

bool overview(refhost::Host& host, session::Device& device, const std::string& deviceName,
              const nlohmann::json& identity, const std::string& menu, const std::string& lang, std::ostream& out) {
  bool ok = true;
  session::TextTable head;
  head.row({"component", identity.value("DeviceName", "") + " (" + identity.value("ServerName", "") + ", version " +
                             session::oneLine(identity.value("GetLocalVersion", "")) + ")"});
  bool online = false;
  if (!device.transport()) {
    head.row({"device", "none (--device none): no values to read"});
  } else {
    const session::Identified identified = device.identify(host);
    online = identified.ok() && identified.described();
    ok = identified.ok();
    head.row({"device", deviceName + ": " + deviceLine(identified)});
  }
  out << head.str() << "\n" << menuLabel(host, menu, lang) << "  (" << menu << ")\n";

  session::TextTable rows("  ");
  std::set<std::string> tried;
  const auto entries = session::computedMenu(host, menu);
  for (const auto& entry : entries ? session::entriesOf(*entries) : std::vector<session::MenuEntry>{}) {
    if (!entry.resolved()) continue;
    if (entry.kind == host::ItemKind::Menu) {
      rows.row({menuLabel(host, entry.item, lang), "[menu]", entry.item});
      continue;
    }
    if (entry.kind != host::ItemKind::Variable) {
      rows.row({entry.item, entry.kind == host::ItemKind::Method ? "[method]" : "", entry.item});
      continue;
    }
    std::string value = session::kNotRead, state;
    if (online) {
      session::readUnit(host, *device.transport(), entry.item, tried);
      const nlohmann::json result = readVariable(host, *device.transport(), entry.item, false, tried);
      if (result.contains("failed")) {
        ok = false;
        state = session::transferState(result);
      } else {
        value = session::valueText(host, entry.item, lang);
      }
    }
    if (entry.readOnly) state = "[read-only]" + (state.empty() ? "" : "  " + state);
    rows.row({session::labelOf(host, entry.item, lang), value, entry.item, state});
  }
  out << rows.str() << "\n"
      << "More: qvrdd --help lists every verb, qvrdd VERB --help its options, and VERB --format text prints\n"
         "for people (identity, var, read, write, run, upload, scan). qvrdd tree shows every menu,\n"
         "qvrdd dump every item as JSON; qvrdd ui opens the device in the browser.\n";
  return ok;
}

}  // namespace qvr::tool
