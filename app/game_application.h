// The game's application object: configures the engine at launch, credits
// the time away, asks the remote flag and then runs the first screen.
#pragma once

#include <mutex>

#include "engine/application.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class GameApplication : public engine::Application {
 public:
  GameApplication();
  ~GameApplication() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initGLContextAttrs() override;

  void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
};

// Flag answers received so far, guarded by requestLock (the request lock).
extern int chekedRequest;
extern std::mutex requestLock;
