#include "qvrdd/report.hpp"

#include <set>

#include "session/configuration_report.hpp"
#include "session/data_set.hpp"
#include "session/exchange.hpp"
#include "session/exchange_json.hpp"
#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/table.hpp"
#include "session/text_output.hpp"
#include "session/text_table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::tool {

bool report(refhost::Host& host, host::IDDDataModel& model, host::IKernelInformation& kernel, session::Device& device,
            const ReportOptions& options, std::ostream& out, std::ostream& err) {
  const session::TransferSettings settings = session::transferSettingsOf(kernel);
  const session::Identified identified = device.identify(host);
  if (!identified.ok()) throw std::runtime_error(identified.message);
  if (!identified.described() && !options.force)
    throw std::runtime_error("not read: " + identified.notDescribed +
                             "; the report reads only the device the description is for (--force reads it anyway)");
  hart::Transport& transport = *device.transport();
  session::attach(host, transport);
  const auto say = [&](const std::string& text) {
    if (options.progress) options.progress(text);
  };

  bool complete = true;
  std::set<std::string> tried;
  std::set<std::string> lineNames;
  for (const auto& [level, volume] : session::tableLineVariables(host)) lineNames.insert({level, volume});
  const auto entries = session::menuVariables(host, settings.uploadMenu);
  std::size_t done = 0;
  for (const auto& entry : entries) {
    ++done;
    if (lineNames.count(entry.item) || !session::onDevice(host, entry.item) || host.fromDevice(entry.item)) continue;
    say("report: reading " + entry.item + " (" + std::to_string(done) + " of " + std::to_string(entries.size()) + ")");
    session::readUnit(host, transport, entry.item, tried);
    const nlohmann::json result = tool::readVariable(host, transport, entry.item, false, tried);
    if (result.contains("failed")) {
      complete = false;
      err << "qvrdd: not read: " << session::labelOf(host, entry.item, options.lang) << " (" << entry.item
          << "): " << session::transferState(result) << "\n";
    }
  }
  // The table's lines come with the table editor's read method.
  say("report: reading the linearisation table");
  const nlohmann::json run = session::runMethod(host, model, session::tableItems(host).readMethod);
  std::string tableFailure = session::failedExchange(run);
  if (tableFailure.empty() && (run.value("aborted", false) || run.contains("error")))
    tableFailure = run.contains("error") ? run["error"].get<std::string>() : "the table read ended in abort";
  if (!tableFailure.empty()) {
    complete = false;
    err << "qvrdd: not read: the linearisation table: " << tableFailure << "\n";
  }
  if (options.progress) options.progress("");

  const session::ReportDevice who = session::reportDevice(session::identityOf(host), session::deviceIdOf(host),
                                                          kernel.ManufacturerName(), kernel.DeviceName());
  const auto given = [&host](const std::string& name) {
    return host.fromDevice(name) || !session::onDevice(host, name);
  };
  const session::ConfigurationReport made =
      session::configurationReport(host, settings.uploadMenu, options.lang, given, tableFailure.empty(), who,
                                   session::reportTime(std::chrono::system_clock::now()));
  out << (options.format == "html" ? session::reportHtml(made) : session::reportText(made));
  return complete && made.notRead().empty();
}

}  // namespace qvr::tool
