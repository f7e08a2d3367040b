/*
 * Checks the life of an HTTP request from send() to its callback, against loopback servers. A
 * worker does the transfer, but the callback runs on the main thread in a director frame, so the
 * tests either wait for the answers and step one frame themselves or let the fixture run frames
 * until the results are in. A request that gets no answer must still complete, with code 0, even
 * when the client is destroyed or the director reset under it. Each Result is written through a
 * reference held by its callback, so it has to outlive the request.
 */
#include "engine/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "tests/engine/http_fixture.h"
#include "tests/support/loopback_http.h"

namespace {

using engine::HttpClient;

using testing_support::LoopbackHttpServer;
using testing_support::refusedLoopbackPort;

using HttpTest = http_testing::HttpFixture;
using http_testing::Result;

TEST_F(HttpTest, AnswersCompleteOnTheMainThreadInALaterFrameWithTheStatus) {
  LoopbackHttpServer server;
  Result ok, missing;
  get(server.url("/ok"), ok);
  get(server.url("/nothing-here"), missing);
  // A request counts as pending until its completion has run, so the count is still 2 after both
  // answers have arrived and drops to 0 only after the frame.
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 2u);
  HttpClient::getInstance()->waitUntilAnswered();
  EXPECT_FALSE(ok.done) << "completions wait for a frame";
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 2u);
  engine::Director::getInstance().mainLoop(1.0 / 60);  // both answers land in this frame

  ASSERT_TRUE(ok.done);
  EXPECT_EQ(ok.code, 200);
  EXPECT_TRUE(ok.succeed);
  EXPECT_EQ(ok.body, "on");
  EXPECT_EQ(ok.tag, server.url("/ok"));
  EXPECT_EQ(ok.thread, std::this_thread::get_id());
  // The one mainLoop() call above is the first frame, and the callback already sees it counted.
  EXPECT_EQ(ok.frame, 1u);

  ASSERT_TRUE(missing.done);
  EXPECT_EQ(missing.code, 404);
  EXPECT_TRUE(missing.succeed) << "an HTTP answer arrived, if not a welcome one";
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpTest, FailuresOfEveryKindStillCompleteWithCodeZero) {
  LoopbackHttpServer server;
  // These limits are in seconds. One second ends the silent server's case well inside the 30
  // seconds that runUntilDone() allows for all the cases together.
  HttpClient::getInstance()->setTimeoutForConnect(1);
  HttpClient::getInstance()->setTimeoutForRead(1);
  std::vector<http_testing::FailingCase> cases = {
      {"server never answers", server.url("/hang"), {}},
      {"refused port", "http://127.0.0.1:" + std::to_string(refusedLoopbackPort()) + "/", {}},
      {"not a URL", "::not a url::", {}},
      {"other scheme", "file:///etc/passwd", {}},
      {"redirect to another scheme", server.url("/redirect-file"), {}},
  };
  expectEachFailsUnanswered(cases);
}

TEST_F(HttpTest, TimeoutsDefaultToFiveAndTenSeconds) {
  EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 5);
  EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 10);
}

TEST_F(HttpTest, DestroyInstanceCompletesWhatIsPending) {
  LoopbackHttpServer server;
  Result hanging, queued;
  get(server.url("/hang"), hanging);  // in flight on the worker, default time-outs
  get(server.url("/ok"), queued);     // behind it in the queue
  // Gives the worker time to begin the first transfer, so that one request is cut in flight and
  // the other is still queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  HttpClient::destroyInstance();  // cuts the in-flight transfer
  // No frame has run since the destroy, so destroyInstance() itself must have completed both
  // requests before returning.
  EXPECT_TRUE(hanging.done);
  EXPECT_EQ(hanging.code, 0);
  EXPECT_TRUE(queued.done);
  EXPECT_EQ(queued.code, 0);
  // Completions the director still holds do nothing now.
  engine::Director::getInstance().mainLoop(1.0 / 60);
  // A new client works after the old one is gone.
  Result again;
  get(server.url("/ok"), again);
  runUntilDone({&again});
  EXPECT_EQ(again.code, 200);
}

}  // namespace

namespace {

// Test fixtures reset the director between screens while the client lives on.
TEST_F(HttpTest, ADirectorResetLosesNoCompletion) {
  LoopbackHttpServer server;
  Result before, after;
  // One second ends the silent request soon after the reset, so its failure is delivered through
  // the new director.
  HttpClient::getInstance()->setTimeoutForRead(1);
  get(server.url("/hang"), before);  // still in flight during the reset
  // The reset falls between sending and completion. The new director is then started the way
  // SetUp() started the first, and both requests must complete through its frames.
  engine::Director::reset();
  engine::Director::getInstance().startAnimation();
  get(server.url("/ok"), after);
  runUntilDone({&before, &after});
  EXPECT_TRUE(before.done);
  EXPECT_EQ(before.code, 0);
  EXPECT_EQ(after.code, 200);
}

}  // namespace
