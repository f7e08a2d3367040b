// The rules of the fifty achievements: when each is cleared and when it is
// unlocked, read from the saved state at every call. Ids outside 1..50 are
// neither.
#pragma once

namespace achievement_rules {

bool isCleared(int id);
bool isUnlocked(int id);

}  // namespace achievement_rules
