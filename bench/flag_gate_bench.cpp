// Launch to first screen while the flag endpoint misbehaves on loopback: the
// flag request's own time-outs must keep every case under 3 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/http.h"
#include "tests/support/loopback_http.h"

namespace {

// Times how long GameApplication takes to get a running scene when its flag request meets a good,
// slow or stuck endpoint. Each case passes a URL to launchToFirstScreen, which puts it in the
// environment, launches the application and steps frames until a scene runs. The loopback server
// is built on first use and shared by the cases that call it.
testing_support::LoopbackHttpServer& server() {
  static testing_support::LoopbackHttpServer s;
  return s;
}

void launchToFirstScreen(benchmark::State& state, const std::string& url) {
  for (const char* v :
       {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    unsetenv(v);
  }
  // The application reads this variable when it sends the request and again to match the answer's
  // tag, so it must keep the same URL until then.
  setenv("ZARNET_FLAG_URL", url.c_str(), 1);
  for (auto _ : state) {
    engine::HeadlessOptions options;
    options.render = false;
    options.assetRoot = ZARNET_ASSET_DIR;
    {
      engine::HeadlessDriver driver(options);
      GameApplication app;
      auto const start = std::chrono::steady_clock::now();
      driver.launch(app);
      while (!engine::Director::getInstance().getRunningScene()) {
        driver.stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      engine::HttpClient::destroyInstance();
      // The first screen starts only when this count equals the number of endpoints, which is 1.
      // Left at 1, the next launch would count to 2 and the wait above would not end.
      chekedRequest = 0;
    }
  }
}

void BM_FirstScreen(benchmark::State& state, const char* path) {
  launchToFirstScreen(state, server().url(path));
}
BENCHMARK_CAPTURE(BM_FirstScreen, answers_200, "/ok")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, accepts_never_answers, "/hang")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, drips_a_header, "/drip")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, stalls_after_200, "/stall-200")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, body_10_mib, "/body/10485760")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_FirstScreenConnectNeverCompletes(benchmark::State& state) {
  testing_support::UnacceptedLoopbackPort port;
  launchToFirstScreen(state, port.url("/ok"));
}
BENCHMARK(BM_FirstScreenConnectNeverCompletes)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
};

void BM_FirstScreenResolverNeverAnswers(benchmark::State& state) {
  auto gate = std::make_shared<Gate>();
  // The lambda owns a share of the gate, so a lookup still blocked after this function returns has
  // a valid mutex to wait on.
  engine::HttpClient::setResolver([gate](const std::string&) {
    std::unique_lock lock(gate->mutex);
    gate->opened.wait(lock, [&] { return gate->open; });
    return std::vector<std::string>{};
  });
  launchToFirstScreen(state, "http://flag.example/ok");
  engine::HttpClient::setResolver(nullptr);
  std::lock_guard lock(gate->mutex);
  // Frees lookups still waiting. Setting the flag under the mutex keeps a waiter from missing it
  // between its check and its sleep.
  gate->open = true;
  gate->opened.notify_all();
}
BENCHMARK(BM_FirstScreenResolverNeverAnswers)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
