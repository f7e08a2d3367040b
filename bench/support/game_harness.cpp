/*
 * Starts the game over its own save directory with silent audio and rendering off, and takes it
 * down again in dependency order. Settings are written after the host has opened the store and
 * before the application launches, so the game finds them as if an earlier session had left them.
 * The free functions read process figures and run a body in a forked child.
 */
#include "bench/support/game_harness.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "desktop/host.h"
#include "engine/audio.h"
#include "engine/http.h"
#include "engine/settings.h"

namespace bench {

// Keeps desktop/host.h out of the header, where Game holds only a pointer to this type.
struct Game::HostHolder {
  explicit HostHolder(const desktop::Options& options) : host(options) {}
  desktop::Host host;
};

Game::Game(const GameOptions& options) {
  char pattern[] = "/tmp/zarnet-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  dir_ = made ? made : "/tmp";
  desktop::Options hostOptions;
  hostOptions.headless = true;
  hostOptions.noJvm = true;
  hostOptions.savePath = dir_ + "/save.db";
  hostOptions.assetDir = ZARNET_ASSET_DIR;
  hostOptions.language = "en";
  hostOptions.seed = options.seed;
  host_ = new HostHolder(hostOptions);
  host_->host.configure(false);
  engine::SimpleAudio::getInstance().setDevice(engine::createNullAudioDevice());
  auto& store = engine::Settings::getInstance();
  if (options.returningPlayer) {
    store.setBoolForKey("is_not_first_now_key", true);
    store.setBoolForKey("key_is_first_wake_setting_music", true);
    store.setBoolForKey("key_setting_is_play_music", true);
  }
  for (const auto& [key, value] : options.integers) {
    store.setStringForKey(key.c_str(), std::to_string(value));
  }
  engine::HeadlessOptions driverOptions;
  driverOptions.frameWidth = desktop::kFrameWidth;
  driverOptions.frameHeight = desktop::kFrameHeight;
  driverOptions.render = false;
  driverOptions.startTime = options.startTime;
  driver_ = new engine::HeadlessDriver(driverOptions);
  desktop::Host::configureDirector();
  engine::Application* app = host_->host.createApplication();
  driver_->launch(*app);
  driver_->stepFrames(2);  // the flag answer, then the first screen
}

Game::~Game() {
  engine::HttpClient::destroyInstance();
  delete driver_;
  // The holder's destructor reaches shutdown() again; that second call returns at once because
  // configured_ is already false.
  host_->host.shutdown();
  delete host_;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long residentKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  // statm counts in pages: with 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000 KiB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int inChild(const std::function<int()>& body) {
  // The child gets a copy of the stdio buffer, so text still waiting in it would be printed twice.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int code = body();
    std::fflush(stdout);
    // _exit() runs no static destructors or atexit handlers of the parent's image and flushes
    // nothing, hence the flush before it.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bench
