// Saved states that screen tests start from, written through the real store
// and the game's mirror.
#pragma once

namespace testing_support {

// Past the title and the tutorial, music on, no action owned, level 1.
void returningPlayer();

// Every one of the fifty achievements cleared and unlocked.
void clearEveryAchievement();

}  // namespace testing_support
