// Hostile networks: a request's own time-outs bound every way of hanging, and
// an answer's status counts whatever its body's size.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/http.h"
#include "tests/support/loopback_http.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::UnacceptedLoopbackPort;

struct Result {
  bool done = false;
  long code = -1;
  bool succeed = false;
  std::size_t bodySize = 0;
};

// A resolver that answers only when released, like one whose server is gone.
class StuckResolver {
 public:
  std::vector<std::string> resolve(const std::string& host) {
    std::unique_lock lock(mutex_);
    asked_.push_back(host);
    released_.wait(lock, [this] { return release_; });
    return {"127.0.0.1"};
  }
  void release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::vector<std::string> asked_;
};

class HttpHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(v);
    }
    engine::Director::getInstance().startAnimation();
    // Far longer than the requests' own, so only those can end a hang.
    HttpClient::getInstance()->setTimeoutForConnect(120);
    HttpClient::getInstance()->setTimeoutForRead(120);
  }
  void TearDown() override {
    HttpClient::destroyInstance();
    HttpClient::setResolver(nullptr);
    stuck_->release();
    engine::Director::reset();
  }

  void get(const std::string& url, Result& r, int connectMs = 500, int totalMs = 1000) {
    HttpRequest* request = HttpRequest::create();
    request->setUrl(url);
    request->setTimeouts(connectMs, totalMs);
    request->setResponseCallback([&r](HttpClient*, HttpResponse* response) {
      r.done = true;
      r.code = response->getResponseCode();
      r.succeed = response->isSucceed();
      r.bodySize = response->getResponseData().size();
    });
    HttpClient::getInstance()->send(request);
  }

  // Frames until every result is in; the bound only stops a broken build.
  void runUntilDone(const std::vector<Result*>& results) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto allDone = [&] {
      for (auto* r : results) {
        if (!r->done) return false;
      }
      return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
      engine::Director::getInstance().mainLoop(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Shared with the lookup threads, which may outlive the test.
  std::shared_ptr<StuckResolver> stuck_ = std::make_shared<StuckResolver>();
};

TEST_F(HttpHostileTest, EveryHangingModeEndsAtTheRequestsOwnTimeOuts) {
  LoopbackHttpServer server;
  UnacceptedLoopbackPort unaccepted;
  HttpClient::setResolver(
      [stuck = stuck_](const std::string& host) { return stuck->resolve(host); });
  struct Case {
    const char* name;
    std::string url;
    Result result;
  };
  std::vector<Case> cases = {
      {"connect never completes", unaccepted.url("/ok"), {}},
      {"accepts and never answers", server.url("/hang"), {}},
      {"drips a header byte at a time", server.url("/drip"), {}},
      {"answers 200 and stalls in the body", server.url("/stall-200"), {}},
      {"resolver never answers", "http://flag.example:1/ok", {}},
  };
  // One worker: each waits its turn, so the queue must not add up past the
  // client's own time-outs either.
  std::vector<Result*> all;
  for (auto& c : cases) {
    get(c.url, c.result);
    all.push_back(&c.result);
  }
  runUntilDone(all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.result.done);
    EXPECT_EQ(c.result.code, 0);
    EXPECT_FALSE(c.result.succeed);
    EXPECT_EQ(c.result.bodySize, 0u);
  }
  EXPECT_EQ(stuck_->asked(), std::vector<std::string>{"flag.example"});
}

TEST_F(HttpHostileTest, LookedUpNamesAreUsedForTheConnection) {
  LoopbackHttpServer server;
  std::vector<std::string> asked;
  HttpClient::setResolver([&asked](const std::string& host) {
    asked.push_back(host);
    return std::vector<std::string>{"127.0.0.1"};
  });
  const std::string url = server.url("/ok");
  Result named, unknown;
  get("http://flag.example" + url.substr(url.rfind(':')), named);
  HttpClient::getInstance()->waitUntilAnswered();
  HttpClient::setResolver([](const std::string&) { return std::vector<std::string>{}; });
  get("http://nowhere.example/ok", unknown);
  runUntilDone({&named, &unknown});
  EXPECT_EQ(named.code, 200);
  EXPECT_EQ(named.bodySize, 2u);
  EXPECT_EQ(asked, std::vector<std::string>{"flag.example"});
  EXPECT_EQ(unknown.code, 0);
  EXPECT_FALSE(unknown.succeed);
}

TEST_F(HttpHostileTest, StatusCountsWhateverTheBodySize) {
  LoopbackHttpServer server;
  constexpr std::size_t kCap = 4u << 20;
  struct Case {
    std::size_t size;
    std::size_t kept;
    Result result;
  };
  std::vector<Case> cases = {{kCap, kCap, {}}, {kCap + 1, 0, {}}, {10u << 20, 0, {}}};
  std::vector<Result*> all;
  for (auto& c : cases) {
    get(server.url("/body/" + std::to_string(c.size)), c.result, 2000, 20000);
    all.push_back(&c.result);
  }
  runUntilDone(all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(c.result.done);
    EXPECT_EQ(c.result.code, 200);
    EXPECT_TRUE(c.result.succeed);
    EXPECT_EQ(c.result.bodySize, c.kept);
  }
}

}  // namespace
