#include "engine/particles.h"

#include "engine/files.h"
#include "engine/renderer.h"

namespace engine {

struct ParticleSystem::Config {};
struct ParticleSystem::State {};

ParticleSystem::ParticleSystem()
    : config_(std::make_unique<Config>()), state_(std::make_unique<State>()) {}
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  if (FileUtils::getInstance().fullPathForFilename(plistFile).empty()) return nullptr;
  auto* system = new ParticleSystem();
  system->autorelease();
  return system;
}

bool ParticleSystem::isFinished() const { return true; }
std::size_t ParticleSystem::getParticleCount() const { return 0; }
void ParticleSystem::update(float dt) { (void)dt; }
void ParticleSystem::draw(Renderer& renderer, const DrawContext& context) {
  (void)renderer;
  (void)context;
}
void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

}  // namespace engine
