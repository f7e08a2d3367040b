// The HTTP client against loopback servers: requests whose completions are
// recorded, and frames run until they are all in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/http.h"

namespace http_testing {

struct Result {
  bool done = false;
  long code = -1;
  bool succeed = false;
  std::string tag, body;
  std::thread::id thread;
  std::uint64_t frame = 0;
};

// A request that must fail with no answer.
struct FailingCase {
  const char* name;
  std::string url;
  Result result;
};

class HttpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loopback requests must not wander off to a proxy of the environment.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(v);
    }
    engine::Director::getInstance().startAnimation();
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    engine::Director::reset();
  }

  // Time-outs of 0 keep the client's.
  static void get(const std::string& url, Result& r, int connectMs = 0, int totalMs = 0) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setTag(url);
    request->setTimeouts(connectMs, totalMs);
    request->setResponseCallback([&r](engine::HttpClient*, engine::HttpResponse* response) {
      r.done = true;
      r.code = response->getResponseCode();
      r.succeed = response->isSucceed();
      r.tag = response->getHttpRequest()->getTag();
      r.body.assign(response->getResponseData().begin(), response->getResponseData().end());
      r.thread = std::this_thread::get_id();
      r.frame = engine::Director::getInstance().getTotalFrames();
    });
    engine::HttpClient::getInstance()->send(request);
  }

  // Sends every case (one worker: each waits its turn), then checks that each
  // completed with code 0 and no body.
  static void expectEachFailsUnanswered(std::vector<FailingCase>& cases, int connectMs = 0,
                                        int totalMs = 0) {
    std::vector<Result*> all;
    for (auto& c : cases) {
      get(c.url, c.result, connectMs, totalMs);
      all.push_back(&c.result);
    }
    runUntilDone(all);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(c.result.done);
      EXPECT_EQ(c.result.code, 0);
      EXPECT_FALSE(c.result.succeed);
      EXPECT_TRUE(c.result.body.empty()) << c.result.body.substr(0, 80);
    }
  }

  // Frames until every result is in; the bound only stops a broken build.
  static void runUntilDone(const std::vector<Result*>& results) {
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
};

}  // namespace http_testing
