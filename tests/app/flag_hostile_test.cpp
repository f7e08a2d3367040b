// The first screen waits for the flag answer: whatever the network does, the
// flag request's own time-outs open the gate.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/scene.h"
#include "scenes/title/title_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/loopback_http.h"

namespace {

// The ways the network can misbehave; urlFor turns each one into an address and any setup it
// needs.
enum class Network {
  kConnectHangs,
  kNeverAnswers,
  kDrips,
  kStallsAfter200,
  kResolverHangs,
  kBigBody
};

struct HostileCase {
  const char* name;
  Network network;
  // The value is_visible_movie_ad_key must hold once the first screen is up.
  bool flag;
};

// Found by GoogleTest through argument lookup, so a failure message shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class FlagHostileTest : public testing_support::GameFixture,
                        public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The requests must reach the loopback servers directly, whatever proxy the environment of the
    // test run has set.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(v);
    }
    // Far longer than the flag request's own: only those may open the gate.
    engine::HttpClient::getInstance()->setTimeoutForConnect(120);
    engine::HttpClient::getInstance()->setTimeoutForRead(120);
  }
  void TearDown() override {
    // The client is destroyed while a stuck lookup is still blocked, so this call must not wait
    // for the lookup to return. Only afterwards is the gate opened and the lookup thread released.
    engine::HttpClient::destroyInstance();
    engine::HttpClient::setResolver(nullptr);
    {
      // Set under the mutex, so the waiting thread cannot check the flag, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(gate_->mutex);
      gate_->open = true;
    }
    gate_->opened.notify_all();
    unsetenv("ZARNET_FLAG_URL");
    GameFixture::TearDown();
  }

  // Has a side effect for kResolverHangs, where it also installs the blocking resolver, so it must
  // run before the launch sends the request.
  std::string urlFor(Network network) {
    switch (network) {
      case Network::kConnectHangs:
        return unaccepted_.url("/ok");
      case Network::kNeverAnswers:
        return server_.url("/hang");
      case Network::kDrips:
        return server_.url("/drip");
      case Network::kStallsAfter200:
        return server_.url("/stall-200");
      case Network::kBigBody:
        // 5u << 20 is 5242880, a body of 5 MiB.
        return server_.url("/body/" + std::to_string(5u << 20));
      case Network::kResolverHangs:
        // The lambda holds its own shared pointer, so the mutex and condition variable stay alive
        // even if the fixture is gone when the thread wakes.
        engine::HttpClient::setResolver([gate = gate_](const std::string&) {
          std::unique_lock lock(gate->mutex);
          // The predicate covers spurious wake-ups and a gate that was opened before the wait
          // began.
          gate->opened.wait(lock, [&] { return gate->open; });
          return std::vector<std::string>{"127.0.0.1"};
        });
        // A host name rather than an address, so that the resolver is needed.
        return "http://flag.example/ok";
    }
    return "";
  }

  testing_support::LoopbackHttpServer server_;
  testing_support::UnacceptedLoopbackPort unaccepted_;
  // Holds the stuck lookup until the test ends; shared with its thread, which
  // may outlive the test.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  GameApplication app_;
};

TEST_P(FlagHostileTest, FirstScreenOpensOnTheFlagRequestsOwnTimeOuts) {
  const HostileCase& c = GetParam();
  setenv("ZARNET_FLAG_URL", urlFor(c.network).c_str(), 1);
  // Stored as the opposite of the expected flag, so a launch that leaves the key untouched fails.
  store().setBoolForKey("is_visible_movie_ad_key", !c.flag);

  driver().launch(app_);
  auto& director = engine::Director::getInstance();
  // The bound only stops a broken build.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The 30 s limit lies well below the 120 s set on the client, so a gate that waited for the
  // client's limits would leave no running scene here and fail the assertion below.
  while (!director.getRunningScene() && std::chrono::steady_clock::now() < deadline) {
    driver().stepFrames(1);
  }
  ASSERT_NE(director.getRunningScene(), nullptr);
  EXPECT_NE(dynamic_cast<TitleScene*>(director.getRunningScene()->getChildren().front()), nullptr);
  // The default is the wrong value as well, so a missing key cannot pass.
  EXPECT_EQ(store().getBoolForKey("is_visible_movie_ad_key", !c.flag), c.flag);
  EXPECT_EQ(chekedRequest, 1);
}

// Only the big body counts as a successful answer; the other cases must end with the flag off.
INSTANTIATE_TEST_SUITE_P(
    Networks, FlagHostileTest,
    ::testing::Values(HostileCase{"ConnectHangs", Network::kConnectHangs, false},
                      HostileCase{"NeverAnswers", Network::kNeverAnswers, false},
                      HostileCase{"Drips", Network::kDrips, false},
                      HostileCase{"StallsAfter200", Network::kStallsAfter200, false},
                      HostileCase{"ResolverHangs", Network::kResolverHangs, false},
                      HostileCase{"BigBody", Network::kBigBody, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
