// What a date writes when it starts: the stamina spent, the visit, the roll and
// its whole outcome, so every caller applies the same rules in one commit.
#include <stdlib.h>

#include <cstdint>

#include "engine/clock.h"
#include "engine/settings.h"
#include "game/value_manager.h"

namespace {

// Ties a spot id to the flag one outcome sets there; a spot with no row in a table leaves no flag.
struct OutcomeKey {
  int spot;
  const char* key;
};
constexpr OutcomeKey kEngagedKeys[] = {{3, "engaged_play_spot_3_key"},
                                       {13, "engaged_play_spot_13_key"}};
constexpr OutcomeKey kEscapedKeys[] = {{4, "escaped_play_spot_4_key"},
                                       {8, "escaped_play_spot_8_key"},
                                       {10, "escaped_play_spot_10_key"}};

// The array size is deduced, so both tables, of different lengths, share this code and rows can be
// added freely.
template <std::size_t N>
void markOutcome(const OutcomeKey (&keys)[N], int spot) {
  for (const OutcomeKey& row : keys) {
    if (row.spot == spot) ValueManager::setValueBool(row.key, true);
  }
}

}  // namespace

int ValueManager::rollPlaySpot(std::int64_t now) {
  srand48(static_cast<long>(now));
  return static_cast<int>(lrand48() % 100);
}

bool ValueManager::startPlaySpotDate(int id, unsigned long long stamina,
                                     unsigned long long heldMoney) {
  // Needs stamina above 0: 0 - 1 would wrap to 2^64 - 1, which getStamina would read as a full 3.
  setValueULongLong("play_spot_stamina_key", stamina - 1);
  saveNowMoment("play_spot_time_key");
  setValueBool(keyWithId("is_went_play_spot_key_", id).c_str(), true);
  engine::Settings::getInstance().setIntegerForKey("play_spot_id_key", id);

  // With a percent of 30, rolls 0 to 29 engage and 30 to 99 escape.
  if (rollPlaySpot(engine::WallClock::now()) < getEngagedPerPlaySpot(id)) {
    addValueULongLongSaturated("lost_money_key", heldMoney);
    markOutcome(kEngagedKeys, id);
    setValueBool("play_spot_result_key", false);
    return true;
  }
  setValueBool("play_spot_result_key", true);
  unsigned long long const level = getLevel();
  if (level < kMaxLevel) {
    auto const gain = static_cast<unsigned long long>(getUpdateLevelPlaySpot(id));
    // Compares with the room left instead of adding first. At level 999990 the room is 9, so a
    // gain of 20 stops at 999999.
    unsigned long long const raised = gain >= kMaxLevel - level ? kMaxLevel : level + gain;
    setValueULongLong("hero_level_key", raised);
    // Store and mirror change together: getLevel reads the mirror, while loadStatus refills it
    // from the store.
    setLevel(raised);
  }
  markOutcome(kEscapedKeys, id);
  return false;
}
