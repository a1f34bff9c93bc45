// The browser host's HTTP server: a real server on a free loopback port and
// a client.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/component.hpp"
#include "support/fixture.hpp"
#include "ui/app.hpp"
#include "ui/server.hpp"
#include "ui/web_root.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class UiServer : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("ui_server_test_" + std::to_string(::getpid()));
    fs::create_directories(base / "web" / "lib");
    std::ofstream(base / "web" / "index.html") << "<!doctype html><title>page</title>";
    std::ofstream(base / "web" / "app.js") << "export const x = 1;";
    std::ofstream(base / "web" / "lib" / "style.css") << "body {}";
    std::ofstream(base / "secret.txt") << "outside the web root";

    qvr::ui::AppOptions options;
    options.makeModel = qvr::testing::newDataModel;
    options.kernelInformation = qvr::testing::newKernelInformation();
    app = std::make_unique<qvr::ui::App>(std::move(options));
    qvr::ui::ServerOptions serverOptions;
    serverOptions.port = 0;
    serverOptions.webRoot = (base / "web").string();
    server = std::make_unique<qvr::ui::Server>(*app, serverOptions);
    port = server->bind();
    serving = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  void TearDown() override {
    server->stop();
    serving.join();
    fs::remove_all(base);
  }

  fs::path base;
  std::unique_ptr<qvr::ui::App> app;
  std::unique_ptr<qvr::ui::Server> server;
  std::thread serving;
  int port = 0;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(UiServer, ServesThePageFilesWithTheirTypes) {
  struct Case {
    const char* path;
    const char* type;
    const char* start;
  };
  const Case cases[] = {{"/", "text/html", "<!doctype"},
                        {"/app.js", "text/javascript", "export"},
                        {"/lib/style.css", "text/css", "body"}};
  for (const auto& c : cases) {
    auto res = client->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.path;
    EXPECT_EQ(res->body.rfind(c.start, 0), 0u) << c.path;
  }
}

TEST_F(UiServer, RefusesPathsOutsideTheWebRoot) {
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/lib/../../secret.txt", "/..%2fsecret.txt",
                           "/missing.js", "/.hidden"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("outside the web root"), std::string::npos) << path;
  }
  EXPECT_EQ(qvr::ui::resolveStatic((base / "web").string(), "/../secret.txt"), "");
}

// A page of another site in the same browser, or one that rebound its own
// name to this machine, must neither read nor drive the device.
// Without its page the server does not start: the folder given, or the
// default places (none of which holds a page beside this test program).
TEST_F(UiServer, FindsItsPageOrSaysWhereItLooked) {
  EXPECT_EQ(qvr::ui::findWebRoot((base / "web").string()), (base / "web").string());
  const auto refusal = [](const std::string& given) -> std::string {
    try {
      qvr::ui::findWebRoot(given);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "found " + given;
  };
  EXPECT_EQ(refusal((base / "web" / "lib").string()),
            "no page in " + (base / "web" / "lib").string() + ": it has no index.html");
  const std::string why = refusal("");
  for (const auto& place : qvr::ui::defaultWebRoots()) EXPECT_NE(why.find(place), std::string::npos) << why;
  EXPECT_NE(why.find("give its folder with --web-root"), std::string::npos) << why;
}

TEST(UiServerRequests, OnlyThisServersOwnPageMayUseTheInterface) {
  struct Case {
    const char* listen;
    const char* host;
    const char* origin;
    bool refused;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:8080", "", false},
      {"127.0.0.1", "localhost:8080", "http://localhost:8080", false},
      {"127.0.0.1", "[::1]:8080", "", false},
      {"127.0.0.1", "127.0.0.1:8080", "http://127.0.0.1:8080", false},
      {"127.0.0.1", "127.0.0.1:8080", "http://evil.example", true},
      {"127.0.0.1", "127.0.0.1:8080", "http://127.0.0.1:9999", true},
      {"127.0.0.1", "127.0.0.1:8080", "null", true},
      {"127.0.0.1", "evil.example:8080", "", true},
      {"127.0.0.1", "evil.example:8080", "http://evil.example:8080", true},
      {"0.0.0.0", "plant-pc:8080", "http://plant-pc:8080", false},
      {"0.0.0.0", "plant-pc:8080", "http://evil.example", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!qvr::ui::refusedRequest(c.listen, c.host, c.origin).empty(), c.refused)
        << c.listen << " " << c.host << " " << c.origin;
}

TEST_F(UiServer, AnswersTheInterfaceInJson) {
  auto session = client->Get("/api/session");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, 200);
  EXPECT_EQ(session->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(session->body)["mode"], "online");

  auto menu = client->Get("/api/menu?name=CALIBRATION&lang=de");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->status, 200);
  EXPECT_EQ(json::parse(menu->body)["label"], "Grundabgleich");

  auto bad = client->Post("/api/write", "{not json", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_TRUE(json::parse(bad->body).contains("error"));

  auto tooBig = client->Post("/api/write", std::string(2 << 20, ' '), "application/json");
  ASSERT_TRUE(tooBig);
  EXPECT_EQ(tooBig->status, 413);

  // A write posted by another site's page (a form or fetch without CORS
  // preflight) reaches nothing.
  const json write = {{"name", "parOperationCode"}, {"value", 517}};
  auto foreign = client->Post("/api/write", {{"Origin", "http://evil.example"}}, write.dump(), "text/plain");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_EQ(json::parse(client->Get("/api/variable?name=parTankShape")->body)["readOnly"], true);  // still locked
}

}  // namespace
