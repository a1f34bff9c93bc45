#include "qvrdd/ui.hpp"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "session/component_library.hpp"
#include "simulator/simulator.hpp"
#include "support/settings.hpp"
#include "ui/app.hpp"
#include "ui/server.hpp"
#include "ui/web_root.hpp"

namespace qvr::tool {

int ui(const UiOptions& o) {
  // Without its page there is nothing to serve: refuse before anything else.
  const std::string webRoot = ui::findWebRoot(o.webRoot);
  ComponentLibrary library(o.library);
  // The host checks data sets' access codes against the same settings as
  // the component: both take the file.
  std::string why;
  if (!o.settings.empty() && (!support::useSettingsFile(o.settings, &why) || !library.useSettingsFile(o.settings)))
    throw std::invalid_argument(why.empty() ? "cannot use settings file " + o.settings : "cannot use " + why);

  ui::AppOptions app;
  app.makeModel = [&library](host::IHostObjectFactory& factory) { return library.createDataModel(factory); };
  app.kernelInformation = library.createKernelInformation();
  app.device = o.device;
  // An upload's data set carries the user code unless the page gives one.
  if (const auto codes = support::accessCodes(); !codes->user.empty()) app.dataSetCode = codes->user.front();
  if (!o.still) app.levelMotion = ui::AppOptions::LevelMotion{};
  if (!o.dataSet.empty() && !o.deviceGiven) {
    app.device.device = "none";  // a stored configuration, opened offline
    app.dataSetFile = o.dataSet;
  } else {
    app.device.dataSet = o.dataSet;  // the simulator's start values
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server; every
  // other thread (the server's, the method runner's) has them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ui::App application(std::move(app));
  if (o.deviceCodes) {
    if (!application.device() || !application.device()->simulator())
      throw std::invalid_argument("--device-code is for the simulator (--device sim)");
    application.device()->simulator()->setAccessCodes(*o.deviceCodes);
  }
  ui::ServerOptions serverOptions;
  serverOptions.listen = o.listen;
  serverOptions.port = o.port;
  serverOptions.webRoot = webRoot;
  ui::Server server(application, serverOptions);
  const int port = server.bind();
  std::cout << "qvrdd ui: http://" << o.listen << ":" << port << "/" << std::endl;
  std::cerr << "qvrdd ui: " << (application.online() ? "online" : "offline") << ", page from " << serverOptions.webRoot
            << "; stop with Ctrl-C" << std::endl;

  std::atomic<bool> served{false};
  std::thread stopper([&] {
    const timespec slice{0, 200'000'000};
    while (!served) {
      if (sigtimedwait(&stopSignals, nullptr, &slice) > 0) {
        server.stop();
        return;
      }
    }
  });
  server.run();
  served = true;
  stopper.join();
  pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
  std::cerr << "qvrdd ui: stopped" << std::endl;
  return 0;
}

}  // namespace qvr::tool
