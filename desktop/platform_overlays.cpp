// What a phone shows over the game where the desktop Java layer only pretends:
// the share sheet with the text to share, and the rewarded video playing with
// its seconds left. The Java layer asks for them through NativeOverlay.
#include "desktop/platform_overlays.h"

#include <jni.h>

#include <algorithm>
#include <memory>
#include <string>

#include "desktop/overlay_parts.h"
#include "engine/director.h"
#include "engine/jni_bridge.h"
#include "engine/scene.h"

namespace desktop {

namespace {

constexpr const char* kOverlayClass = "org/lumvex/cpp/NativeOverlay";
constexpr int kMaxVideoSeconds = 600;

// The layer calls from any thread; the scene graph is the main thread's.
void JNICALL nativeShowShare(JNIEnv* env, jclass, jstring text) {
  engine::Director::getInstance().postToMainThread(
      [text = engine::JniBridge::toStdString(env, text)] { showShareOverlay(text); });
}

void JNICALL nativeShowVideo(JNIEnv*, jclass, jint seconds) {
  engine::Director::getInstance().postToMainThread(
      [seconds] { showVideoOverlay(static_cast<int>(seconds)); });
}

}  // namespace

void showShareOverlay(const std::string& text) {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene) return;
  const engine::Size size = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* layer = overlay::blockingLayer(kShareOverlayName, 140, true);

  // A sheet from the bottom edge, as a phone's share sheet rises.
  const float sheetW = size.width, textW = sheetW - 32.f;
  engine::Label* body = overlay::text(text, 12, textW);
  body->setTextColor(engine::Color4B{40, 40, 40, 255});
  const float sheetH = std::min(size.height - 40.f, body->getContentSize().height + 120.f);
  engine::Sprite* sheet = overlay::solid(sheetW, sheetH, engine::Color3B{245, 245, 245}, 255);
  sheet->setAnchorPoint(engine::Vec2(0, 0));
  layer->addChild(sheet);

  engine::Label* title = overlay::text("Share", 15, 0);
  title->setTextColor(engine::Color4B{20, 20, 20, 255});
  title->setPosition(sheetW / 2, sheetH - 22);
  sheet->addChild(title);
  engine::Sprite* box =
      overlay::solid(textW + 12, body->getContentSize().height + 12, engine::Color3B::WHITE, 255);
  box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  box->setPosition(sheetW / 2, 64 + (sheetH - 108) / 2);
  sheet->addChild(box);
  body->setPosition(sheetW / 2, 64 + (sheetH - 108) / 2);
  sheet->addChild(body);
  sheet->addChild(overlay::button("Close", sheetW / 2, 30,
                                  [layer](engine::Ref*) { layer->removeFromParent(); }));

  scene->addChild(layer);
}

void showVideoOverlay(int seconds) {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene || seconds <= 0) return;
  seconds = std::min(seconds, kMaxVideoSeconds);
  const engine::Size size = engine::Director::getInstance().getVisibleSize();
  // A video takes the whole screen and cannot be left early.
  engine::Sprite* layer = overlay::blockingLayer(kVideoOverlayName, 235, false);

  engine::Label* title = overlay::text("Video playing", 18, 0);
  title->setTextColor(engine::Color4B::WHITE);
  title->setPosition(size.width / 2, size.height / 2 + 30);
  layer->addChild(title);
  engine::Label* left = overlay::text(std::to_string(seconds), 40, 0);
  left->setTextColor(engine::Color4B::WHITE);
  left->setPosition(size.width / 2, size.height / 2 - 20);
  layer->addChild(left);

  auto remaining = std::make_shared<int>(seconds);
  layer->schedule(
      [layer, left, remaining](float) {
        if (--*remaining <= 0) {
          layer->removeFromParent();
          return;
        }
        left->setString(std::to_string(*remaining));
      },
      1.f, "countdown");
  scene->addChild(layer);
}

void registerOverlayNatives() {
  engine::JniBridge::registerNatives(
      kOverlayClass,
      {{"showShare", "(Ljava/lang/String;)V", reinterpret_cast<void*>(nativeShowShare)},
       {"showVideo", "(I)V", reinterpret_cast<void*>(nativeShowVideo)}},
      "share and video show no overlay");
}

}  // namespace desktop
