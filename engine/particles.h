// A small particle system read from a property-list (XML plist) file.
// Keys read: duration, maxParticles, particleLifespan(+Variance), speed(+Variance),
// angle(+Variance), startColor*/finishColor* (Red, Green, Blue, Alpha, each with
// Variance), startParticleSize(+Variance), finishParticleSize(+Variance),
// gravityx, gravityy, sourcePositionVariancex/y, emissionRate (optional).
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  static ParticleSystem* create(const std::string& plistFile);  // nullptr if absent
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  bool isFinished() const;  // done emitting and no particle alive
  std::size_t getParticleCount() const;
  void update(float dt) override;
  void draw(Renderer& renderer, const DrawContext& context) override;
  void onEnter() override;

  struct Config;
  struct State;

 protected:
  ParticleSystem();
  ~ParticleSystem() override;

 private:
  bool autoRemove_ = false;
  std::unique_ptr<Config> config_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
