// Hostile networks: a request's own time-outs bound every way of hanging, and
// an answer's status counts whatever its body's size.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/http.h"
#include "tests/engine/http_fixture.h"
#include "tests/support/loopback_http.h"

namespace {

using engine::HttpClient;
using testing_support::LoopbackHttpServer;
using testing_support::UnacceptedLoopbackPort;

using http_testing::Result;

// A resolver that answers only when released, like one whose server is gone.
class StuckResolver {
 public:
  // The name is logged before the wait, so a test can see that a lookup was asked for while it is
  // still blocked. Waiting gives up the mutex, which lets asked() and release() in. The predicate
  // covers a release that comes before the wait, and spurious wake-ups.
  std::vector<std::string> resolve(const std::string& host) {
    std::unique_lock lock(mutex_);
    asked_.push_back(host);
    released_.wait(lock, [this] { return release_; });
    return {"127.0.0.1"};
  }
  // The flag stays set, so lookups that arrive after the release return at once.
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

class HttpHostileTest : public http_testing::HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    // Far longer than the requests' own, so only those can end a hang.
    HttpClient::getInstance()->setTimeoutForConnect(120);
    HttpClient::getInstance()->setTimeoutForRead(120);
  }
  // The client goes first, while lookups may still be blocked, so tearing it down cannot rely on
  // the resolver answering. The release comes last and lets any thread still waiting in resolve()
  // finish.
  void TearDown() override {
    HttpFixture::TearDown();
    HttpClient::setResolver(nullptr);
    stuck_->release();
  }

  // Hides the fixture's get() to give each request short limits in milliseconds. The fixture's own
  // helpers still call its version, so expectEachFailsUnanswered() needs the limits passed in.
  static void get(const std::string& url, Result& r, int connectMs = 500, int totalMs = 1000) {
    HttpFixture::get(url, r, connectMs, totalMs);
  }

  // Shared with the lookup threads, which may outlive the test.
  std::shared_ptr<StuckResolver> stuck_ = std::make_shared<StuckResolver>();
};

TEST_F(HttpHostileTest, EveryHangingModeEndsAtTheRequestsOwnTimeOuts) {
  LoopbackHttpServer server;
  UnacceptedLoopbackPort unaccepted;
  // The lambda holds its own shared pointer, so a lookup still blocked after the test keeps the
  // resolver alive.
  HttpClient::setResolver(
      [stuck = stuck_](const std::string& host) { return stuck->resolve(host); });
  std::vector<http_testing::FailingCase> cases = {
      {"connect never completes", unaccepted.url("/ok"), {}},
      {"accepts and never answers", server.url("/hang"), {}},
      {"drips a header byte at a time", server.url("/drip"), {}},
      {"answers 200 and stalls in the body", server.url("/stall-200"), {}},
      {"resolver never answers", "http://flag.example:1/ok", {}},
  };
  // Queued behind each other, each still ends at its own time-outs.
  expectEachFailsUnanswered(cases, 500, 1000);
  // A single entry: the other four addresses caused no lookup, and the stuck name was asked for
  // once.
  EXPECT_EQ(stuck_->asked(), std::vector<std::string>{"flag.example"});
}

TEST_F(HttpHostileTest, LookedUpNamesAreUsedForTheConnection) {
  LoopbackHttpServer server;
  std::vector<std::string> asked;
  HttpClient::setResolver([&asked](const std::string& host) {
    asked.push_back(host);
    return std::vector<std::string>{"127.0.0.1"};
  });
  // The text from the last colon on, such as ":8080/ok", is joined to a made-up host name. The
  // request can reach the server only through the address the resolver returns.
  const std::string url = server.url("/ok");
  Result named, unknown;
  get("http://flag.example" + url.substr(url.rfind(':')), named);
  // The first request must be answered before the resolver is replaced, or its name might be
  // looked up by the second one.
  HttpClient::getInstance()->waitUntilAnswered();
  // An empty list stands for an unknown name, which must complete with code 0 like other failures.
  HttpClient::setResolver([](const std::string&) { return std::vector<std::string>{}; });
  get("http://nowhere.example/ok", unknown);
  runUntilDone({&named, &unknown});
  EXPECT_EQ(named.code, 200);
  EXPECT_EQ(named.body, "on");
  EXPECT_EQ(asked, std::vector<std::string>{"flag.example"});
  EXPECT_EQ(unknown.code, 0);
  EXPECT_FALSE(unknown.succeed);
}

// The cap is 4 << 20, or 4194304 bytes. A body of exactly that size is kept whole; one byte more
// and nothing is kept, not a cut-off part. The status and success flag stay those of the answer.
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
  // The callbacks hold references into the vector, so it must not grow once the first request is
  // sent.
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
    EXPECT_EQ(c.result.body.size(), c.kept);
  }
}

}  // namespace
