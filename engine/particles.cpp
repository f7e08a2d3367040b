/*
 * Particle effects read from a property-list file and drawn as tinted copies of one soft dot. The
 * factory flattens the file into a map of numbers and builds a Config from it, which later steps
 * only read. Entering the scene schedules the update, which on each tick spawns particles into
 * State, ages and moves them, ends emission once the duration has passed and, if auto-removal is
 * on, queues the node's own removal. Drawing changes nothing in the particle list. Particle
 * positions are in node space, so moving the node carries its live particles along.
 */
#include "engine/particles.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/actions.h"
#include "engine/files.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDotPixels = 32;
constexpr std::size_t kMaxParticlesCap = 2000;  // a broken file must not eat the frame
// Bounds for each value a broken file may hold: drawn sizes stay within the
// screen and positions stay far inside what the renderer's pixel rectangles hold.
constexpr float kMaxLifeSeconds = 30.f;
constexpr float kMaxSize = 128.f;      // units
constexpr float kMaxMotion = 10000.f;  // units, units a second, units a second squared
constexpr float kMaxDegrees = 3600.f;

// A soft white dot every particle is drawn with, made once.
Texture* dotTexture() {
  // Built on the first call and kept by this static reference, so callers borrow the pointer and
  // must not release it.
  static RefPtr<Texture> dot = [] {
    std::vector<std::uint8_t> rgba(kDotPixels * kDotPixels * 4);
    const float r = kDotPixels / 2.f;
    for (int y = 0; y < kDotPixels; ++y) {
      for (int x = 0; x < kDotPixels; ++x) {
        // The + 0.5 samples pixel centres, which keeps the dot symmetric: x = 0 gives (0.5 - 16) /
        // 16 = -0.97 and x = 31 gives +0.97.
        const float dx = (static_cast<float>(x) + 0.5f - r) / r;
        const float dy = (static_cast<float>(y) + 0.5f - r) / r;
        const float fall = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        std::uint8_t* p = &rgba[(y * kDotPixels + x) * 4];
        p[0] = p[1] = p[2] = 255;
        // The factor 1.6 makes a solid core with a soft rim: within 0.375 of the radius fall is at
        // least 0.625 and alpha is 255; halfway out it is 0.5 * 1.6 = 0.8, or 204.
        p[3] = static_cast<std::uint8_t>(std::lround(255.f * std::min(1.f, fall * 1.6f)));
      }
    }
    return RefPtr<Texture>(Texture::createFromPixels(rgba.data(), kDotPixels, kDotPixels));
  }();
  return dot.get();
}

// Floats rather than bytes, because it also holds variances and per-second changes, which can be
// negative or far below one byte step.
struct Rgba {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
};

}  // namespace

// Each ...Var field is the half-width of a random range around its base value, used when a
// particle is spawned.
struct ParticleSystem::Config {
  float duration = -1.f;  // -1: emits for ever
  std::size_t maxParticles = 0;
  float life = 1.f, lifeVar = 0.f;
  float speed = 0.f, speedVar = 0.f;
  float angle = 0.f, angleVar = 0.f;  // degrees, 0 = +x, counter-clockwise
  Rgba start, startVar, finish, finishVar;
  float startSize = 0.f, startSizeVar = 0.f;
  float finishSize = -1.f, finishSizeVar = 0.f;  // -1: keeps the start size
  Vec2 gravity;
  Vec2 sourceVar;
  float emissionRate = 0.f;
};

struct ParticleSystem::State {
  struct Particle {
    Vec2 pos, vel;
    float age = 0.f, life = 1.f;
    Rgba color, colorDelta;  // per second
    float size = 0.f, sizeDelta = 0.f;
  };
  std::vector<Particle> particles;
  float elapsed = 0.f;
  float emitCounter = 0.f;
  bool active = true;
  bool removalQueued = false;
  std::uint32_t seed = 0x9E3779B9u;  // own generator: the game's random draws stay put

  // Xorshift: a non-zero seed never becomes zero, whereas a zero seed would stay zero for ever.
  // Every system starts from the same seed, so equal configs and equal time steps replay the same
  // effect.
  float random01() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return static_cast<float>(seed) / 4294967296.f;
  }
  // Uniform around base: spread(90, 10) lies between 80 and 100. A negative var gives the same
  // range.
  float spread(float base, float var) { return base + var * (random01() * 2.f - 1.f); }
};

namespace {

// Collects the top-level keys of the first dict that have a number or boolean as value; a repeated
// key keeps its last value. Returns false only when the XML does not parse or has no plist/dict.
bool parsePlist(const std::string& text, std::map<std::string, float>& values) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
  const tinyxml2::XMLElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
  if (!dict) return false;
  for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
       key = key->NextSiblingElement("key")) {
    // A key's value is simply the next element. If the value was left out, that is another key,
    // whose kind matches nothing below, so the entry is skipped.
    const tinyxml2::XMLElement* value = key->NextSiblingElement();
    if (!value || !key->GetText()) continue;
    const std::string kind = value->Name();
    float number = 0.f;
    if (kind == "true") {
      number = 1.f;
    } else if (kind == "false") {
      number = 0.f;
    } else if (kind == "real" || kind == "integer" || kind == "string") {
      const char* t = value->GetText();
      if (!t) continue;
      char* end = nullptr;
      number = std::strtof(t, &end);
      // Drops text that does not start with a number, as well as infinities and NaN, so the
      // caller's fallback applies and the clamps in create() get finite input.
      if (end == t || !std::isfinite(number)) continue;
    } else {
      continue;
    }
    values[key->GetText()] = number;
  }
  return true;
}

}  // namespace

ParticleSystem::ParticleSystem()
    : config_(std::make_unique<Config>()), state_(std::make_unique<State>()) {}
// Defined here, where Config and State are complete types, as unique_ptr needs in order to delete
// them.
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  const std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
  if (path.empty()) {
    FileUtils::getInstance().reportMissing(plistFile, "particle file");
    return nullptr;
  }
  std::map<std::string, float> v;
  if (!parsePlist(FileUtils::getInstance().getStringFromFile(path), v)) return nullptr;
  auto get = [&v](const char* key, float fallback) {
    auto found = v.find(key);
    return found == v.end() ? fallback : found->second;
  };
  auto* system = new ParticleSystem();
  Config& c = *system->config_;
  // Limits both signs, since angles, speeds and gravity may rightly be negative.
  auto bounded = [&get](const char* key, float fallback, float limit) {
    return std::clamp(get(key, fallback), -limit, limit);
  };
  c.duration = get("duration", -1.f);
  c.maxParticles = static_cast<std::size_t>(
      std::clamp(get("maxParticles", 0.f), 0.f, static_cast<float>(kMaxParticlesCap)));
  c.life = std::clamp(get("particleLifespan", 1.f), 0.f, kMaxLifeSeconds);
  c.lifeVar = bounded("particleLifespanVariance", 0.f, kMaxLifeSeconds);
  c.speed = bounded("speed", 0.f, kMaxMotion);
  c.speedVar = bounded("speedVariance", 0.f, kMaxMotion);
  c.angle = bounded("angle", 0.f, kMaxDegrees);
  c.angleVar = bounded("angleVariance", 0.f, kMaxDegrees);
  auto color = [&get](const std::string& prefix) {
    return Rgba{get((prefix + "Red").c_str(), 1.f), get((prefix + "Green").c_str(), 1.f),
                get((prefix + "Blue").c_str(), 1.f), get((prefix + "Alpha").c_str(), 1.f)};
  };
  auto variance = [&get](const std::string& prefix) {
    return Rgba{get((prefix + "Red").c_str(), 0.f), get((prefix + "Green").c_str(), 0.f),
                get((prefix + "Blue").c_str(), 0.f), get((prefix + "Alpha").c_str(), 0.f)};
  };
  c.start = color("startColor");
  c.startVar = variance("startColorVariance");
  c.finish = color("finishColor");
  c.finishVar = variance("finishColorVariance");
  c.startSize = bounded("startParticleSize", 0.f, kMaxSize);
  c.startSizeVar = bounded("startParticleSizeVariance", 0.f, kMaxSize);
  c.finishSize = bounded("finishParticleSize", -1.f, kMaxSize);  // below 0: the start size
  c.finishSizeVar = bounded("finishParticleSizeVariance", 0.f, kMaxSize);
  c.gravity = Vec2(bounded("gravityx", 0.f, kMaxMotion), bounded("gravityy", 0.f, kMaxMotion));
  c.sourceVar = Vec2(bounded("sourcePositionVariancex", 0.f, kMaxMotion),
                     bounded("sourcePositionVariancey", 0.f, kMaxMotion));
  // Without an explicit rate, emission is set to just keep the system full: 100 particles living 2
  // seconds give 50 a second. A zero life counts as one second here to avoid dividing by zero.
  const float lifeForRate = c.life > 0.f ? c.life : 1.f;
  c.emissionRate = get("emissionRate", static_cast<float>(c.maxParticles) / lifeForRate);
  system->autorelease();
  return system;
}

// A negative duration never clears active, so such a system never finishes.
bool ParticleSystem::isFinished() const { return !state_->active && state_->particles.empty(); }

std::size_t ParticleSystem::getParticleCount() const { return state_->particles.size(); }

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::update(float dt) {
  const Config& c = *config_;
  State& s = *state_;
  // Reserving the maximum once means push_back below never reallocates during play.
  if (s.particles.capacity() < c.maxParticles) s.particles.reserve(c.maxParticles);
  if (s.active) {
    s.elapsed += dt;
    if (c.emissionRate > 0.f) {
      // Carries fractions of a particle between frames: at 50 a second and dt 0.016 the counter
      // reads 0.8, which spawns none, then 1.6, which spawns one and leaves 0.6.
      s.emitCounter += dt * c.emissionRate;
      while (s.emitCounter >= 1.f && s.particles.size() < c.maxParticles) {
        s.emitCounter -= 1.f;
        State::Particle p;
        // The floor keeps the divisions by p.life below finite, even when the variance takes the
        // life to zero or less.
        p.life = std::max(0.01f, s.spread(c.life, c.lifeVar));
        const float angle = s.spread(c.angle, c.angleVar) * kPi / 180.f;
        const float speed = s.spread(c.speed, c.speedVar);
        // One draw a statement: the order of a call's arguments is the
        // compiler's, and differs between CPUs.
        const float fromX = s.spread(0.f, c.sourceVar.x);
        const float fromY = s.spread(0.f, c.sourceVar.y);
        p.pos = Vec2(fromX, fromY);
        p.vel = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        auto pick = [&s](const Rgba& base, const Rgba& var) {
          // Braced initialisers are evaluated left to right, so the four random draws keep a fixed
          // order here, unlike the arguments of a call.
          return Rgba{std::clamp(s.spread(base.r, var.r), 0.f, 1.f),
                      std::clamp(s.spread(base.g, var.g), 0.f, 1.f),
                      std::clamp(s.spread(base.b, var.b), 0.f, 1.f),
                      std::clamp(s.spread(base.a, var.a), 0.f, 1.f)};
        };
        p.color = pick(c.start, c.startVar);
        const Rgba end = pick(c.finish, c.finishVar);
        p.colorDelta = Rgba{(end.r - p.color.r) / p.life, (end.g - p.color.g) / p.life,
                            (end.b - p.color.b) / p.life, (end.a - p.color.a) / p.life};
        p.size = std::max(0.f, s.spread(c.startSize, c.startSizeVar));
        const float endSize =
            c.finishSize < 0.f ? p.size : std::max(0.f, s.spread(c.finishSize, c.finishSizeVar));
        p.sizeDelta = (endSize - p.size) / p.life;
        s.particles.push_back(p);
      }
      // While the system is full the counter would keep growing; capping it at 1 prevents a burst
      // of overdue particles when places become free.
      if (s.particles.size() >= c.maxParticles) s.emitCounter = std::min(s.emitCounter, 1.f);
    }
    // Checked after emission, so even a duration of 0 emits one frame's share. Particles already
    // alive play out their lives.
    if (c.duration >= 0.f && s.elapsed >= c.duration) s.active = false;
  }
  for (std::size_t i = 0; i < s.particles.size();) {
    State::Particle& p = s.particles[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last particle fills the gap, so removal costs the same at any index but does not keep
      // the list's order. i stays put because the particle moved here has not been aged yet.
      p = s.particles.back();
      s.particles.pop_back();
      continue;
    }
    // Velocity changes before position, so a particle already feels gravity in the step that
    // spawns it; new particles pass through this loop in the same update.
    p.vel = p.vel + c.gravity * dt;
    p.pos = p.pos + p.vel * dt;
    p.color.r += p.colorDelta.r * dt;
    p.color.g += p.colorDelta.g * dt;
    p.color.b += p.colorDelta.b * dt;
    p.color.a += p.colorDelta.a * dt;
    p.size = std::max(0.f, p.size + p.sizeDelta * dt);
    ++i;
  }
  // Removed by an action in a later frame: never while the scheduler is
  // walking its list of updates.
  if (autoRemove_ && isFinished() && !s.removalQueued) {
    // The system stays finished until the action runs, so without this flag every further update
    // would queue another removal.
    s.removalQueued = true;
    runAction(RemoveSelf::create());
  }
}

void ParticleSystem::draw(Renderer& renderer, const DrawContext& context) {
  if (state_->particles.empty() || context.opacity == 0) return;
  Texture* dot = dotTexture();
  // Clamping before the cast keeps rounding drift in the summed colour steps from wrapping round a
  // byte.
  auto channel = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  for (const State::Particle& p : state_->particles) {
    if (p.size <= 0.f || p.color.a <= 0.f) continue;
    AffineTransform local;
    // The quad starts at its corner, so half the size is taken off to centre it: position 10 with
    // size 4 starts at 8.
    local.tx = p.pos.x - p.size / 2.f;
    local.ty = p.pos.y - p.size / 2.f;
    // The node's opacity scales the particle's own alpha: 0.5 at opacity 128 gives 64.
    const std::uint8_t alpha = static_cast<std::uint8_t>(
        std::lround(std::clamp(p.color.a, 0.f, 1.f) * static_cast<float>(context.opacity)));
    renderer.drawTexture(dot, Rect(), Size(p.size, p.size), context.world.concat(local),
                         Color3B{channel(p.color.r), channel(p.color.g), channel(p.color.b)}, alpha,
                         false, false);
  }
}

}  // namespace engine
