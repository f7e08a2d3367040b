#include "app/game_application.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/save_notice.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/income_meter.h"
#include "game/value_manager.h"
#include "platform/local_notification.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/title/title_scene.h"

int chekedRequest = 0;
std::mutex requestLock;

namespace {

constexpr double kAnimationInterval = 0.016666666666666666;
constexpr float kDesignWidth = 320.f;
constexpr float kDesignHeight = 568.f;

// The remote flags asked before the first screen, one request per entry.
struct FlagEndpoint {
  const char* urlVariable;  // environment variable holding the deployment's URL
  const char* key;          // settings key written with the answer
};
constexpr FlagEndpoint kFlagEndpoints[] = {
    {"ZARNET_FLAG_URL", "is_visible_movie_ad_key"},
};
constexpr int kFlagEndpointCount = sizeof(kFlagEndpoints) / sizeof(kFlagEndpoints[0]);

// The first screen waits for the flag: whatever the network does, its answer
// (or failure) comes within 2.5 s, so the screen is up within 3 s of launch.
constexpr int kFlagConnectTimeoutMs = 1500;
constexpr int kFlagTotalTimeoutMs = 2500;

std::string endpointUrl(const FlagEndpoint& entry) {
  const char* url = std::getenv(entry.urlVariable);
  return url ? url : "";
}

// Answers reach whichever GameApplication is current, so a late answer after
// shutdown goes nowhere instead of into a destroyed object.
void deliver(engine::HttpClient* client, engine::HttpResponse* response) {
  auto* app = dynamic_cast<GameApplication*>(engine::Application::getInstance());
  if (app) app->onHttpRequestCompleted(client, response);
}

void sendFlagRequest(const FlagEndpoint& entry) {
  const std::string url = endpointUrl(entry);
  engine::HttpRequest* request = engine::HttpRequest::create();  // autoreleased
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(url);
  request->setTag(url);
  request->setResponseCallback(deliver);
  request->setTimeouts(kFlagConnectTimeoutMs, kFlagTotalTimeoutMs);
  if (!url.empty()) {
    engine::HttpClient::getInstance()->send(request);
    return;
  }
  // No endpoint deployed: answer as a failed request, through the same
  // completion path and a frame later, as the HTTP client would.
  engine::RefPtr<engine::HttpRequest> held(request);
  engine::Director::getInstance().postToMainThread([held] {
    auto* response = new engine::HttpResponse(held.get(), 0, false, {}, "no flag URL");
    held->getResponseCallback()(nullptr, response);
    response->release();
  });
}

void configureScreen(engine::Platform platform) {
  auto& director = engine::Director::getInstance();
  const engine::Size frame = director.getFrameSize();
  switch (platform) {
    case engine::Platform::ANDROID:
      director.setContentScaleFactor(2.f);
      director.setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                       engine::ResolutionPolicy::SHOW_ALL);
      engine::Settings::getInstance().setIntegerForKey("framesize_width",
                                                       static_cast<int>(frame.width));
      break;
    case engine::Platform::IPHONE:
      if (frame.height > 480.f) director.setContentScaleFactor(2.f);
      director.setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                       engine::ResolutionPolicy::SHOW_ALL);
      break;
    case engine::Platform::IPAD:
      director.setContentScaleFactor(2.f);
      director.setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                       engine::ResolutionPolicy::SHOW_ALL);
      break;
    case engine::Platform::DESKTOP:
      break;  // the host has set up its own canvas
  }
}

// Screens that earn keep their money in memory and save it once a second;
// the process may be killed in the background, so save it before going there.
void saveRunningScreenMoney() {
  // A screen covered by a date or a chapter still holds the money. Paid up to
  // now: the time away is paid from here.
  if (HomeScene* home = HomeScene::liveScreen()) home->payAndSaveMoney();
  if (HistoryScene* history = HistoryScene::liveScreen()) {
    history->plusCurrentMoney(0);
    history->saveMoneyCount();
  }
}

}  // namespace

GameApplication::GameApplication() { engine::Director::getInstance().purgeCachedData(); }

GameApplication::~GameApplication() { save_notice::uninstall(); }

void GameApplication::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
  auto& director = engine::Director::getInstance();
  director.setDisplayStats(false);
  setAnimationInterval(kAnimationInterval);

  auto& files = engine::FileUtils::getInstance();
  files.addSearchPath("bgm");
  files.addSearchPath("se");
  configureScreen(getTargetPlatform());
  files.setSearchPaths({"image/hd"});
  // Names the pack does not hold (the title's bare font name) draw in the
  // language's game font.
  engine::Label::setDefaultFont(ValueManager::getSystemFont());

  save_notice::install();
  IncomeMeter::played().reset();  // this run's time played starts at its first screen
  ValueManager::plusBackgroundTimeMoney();

  auto& settings = engine::Settings::getInstance();
  settings.setBoolForKey("key_is_enable_button_movie_ad", true);
  settings.setBoolForKey("key_is_loaded_play_movie_ad", false);
  LocalNotification::cancel(1);
  LocalNotification::cancel(2);
  settings.setIntegerForKey("tg_time_left_key", 0);
  ValueManager::endTgUseAheadOfNow();

  for (const FlagEndpoint& entry : kFlagEndpoints) sendFlagRequest(entry);
  return true;
}

void GameApplication::onHttpRequestCompleted(engine::HttpClient* client,
                                             engine::HttpResponse* response) {
  (void)client;
  if (!response) return;
  const long code = response->getResponseCode();
  engine::log("main", "response code : %ld", code);

  int answered = 0;
  {
    std::lock_guard<std::mutex> lock(requestLock);
    const engine::HttpRequest* request = response->getHttpRequest();
    const std::string tag = request ? request->getTag() : std::string();
    for (const FlagEndpoint& entry : kFlagEndpoints) {
      if (endpointUrl(entry) == tag) {
        engine::Settings::getInstance().setBoolForKey(entry.key, code == 200);
        break;
      }
    }
    answered = ++chekedRequest;
  }

  if (answered != kFlagEndpointCount) return;
  const bool notFirst = engine::Settings::getInstance().getBoolForKey("is_not_first_now_key");
  if (!notFirst) ValueManager::takeBackgroundTimeMoneyPaid();  // no home screen to tell it
  engine::Scene* scene = notFirst ? HomeScene::createScene() : TitleScene::createScene();
  if (!scene) return;
  engine::Director::getInstance().runWithScene(scene);
  if (HomeScene* home = notFirst ? HomeScene::liveScreen() : nullptr) home->resumeFirstShowing();
}

void GameApplication::applicationDidEnterBackground() {
  engine::Director::getInstance().stopAnimation();
  saveRunningScreenMoney();
  ValueManager::saveBackgroundTime();
  ValueManager::setNotification(2);
  ValueManager::setNotification(1);
}

void GameApplication::applicationWillEnterForeground() {
  auto& director = engine::Director::getInstance();
  director.startAnimation();
  director.purgeCachedData();
  ValueManager::plusBackgroundTimeMoney();
  engine::log("main", "applicationWillEnterForeground");
  // Also under a date or a chapter: its money tick and save would otherwise
  // write the money from before the time away back over the credit.
  if (HomeScene* home = HomeScene::liveScreen()) home->onApplicationWillEnterForeground();
  if (HistoryScene* history = HistoryScene::liveScreen())
    history->onApplicationWillEnterForeground();
  // Told by the home screen alive, or by none: a later home screen must not
  // tell an old return as new.
  ValueManager::takeBackgroundTimeMoneyPaid();
  LocalNotification::cancel(1);
  LocalNotification::cancel(2);
}
