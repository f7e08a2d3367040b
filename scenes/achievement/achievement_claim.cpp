// Claiming an achievement's reward: the level, the claimed flag, the sound,
// the rising message and the claimed mark of the row.
#include <algorithm>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/achievement/achievement_state.h"
#include "text/localized_string.h"

namespace {

// Handles a tap on an achievement row's claim button from start to finish. Each numbered click
// handler passes its row id to getLevel, which turns away a reward already taken, then looks up
// the reward, floats a message over the row, raises the hero level and sets the claimed flag. The
// list and the claimed marks are reached through the shared achievementState, whose references may
// be empty, so drawing is skipped when a node is gone while the reward is still paid. Ids start at
// 1, and the arrays are indexed by id - 1.
constexpr engine::Color4B kRisingOutline{35, 86, 126, 0};
// Used for both the move and the fade, so the text reaches its end point just as it becomes fully
// transparent.
constexpr float kRisingSeconds = 0.3f;

// Puts the localized caption followed by the formatted reward into the scrolling list, so the
// message scrolls with its row. The cast to unsigned needs a reward that is not negative, since a
// negative one would turn into a huge number.
void showRisingMessage(int id, int reward) {
  // The reference is weak and is empty when no list exists; the claim itself goes on without the
  // message.
  engine::ScrollView* list = achievementState.scrollView.get();
  if (!list) return;
  const std::string text = LocalizedString("BUTTON_DO_ACHIVEMENT_LEVELUP", "") +
                           ValueManager::formatNumber(static_cast<unsigned long long>(reward));
  engine::Label* label = engine::Label::createWithSystemFont(
      text, ValueManager::getSystemFont(), 18, engine::Size(), engine::TextHAlignment::CENTER);
  label->setTextColor(engine::Color4B::WHITE);
  label->enableOutline(kRisingOutline, 2);
  // With this anchor, x = 252 is the middle of the text and y is its bottom edge.
  label->setAnchorPoint(engine::Vec2(0.5f, 0));
  // Rows are 86 high and stacked with id 1 on top, and y grows upwards. With 50 achievements, id
  // 50 gives 86 * 0 + 160 = 160 and id 1 gives 86 * 49 + 160 = 4374. A change of row height in the
  // list has to be made here too.
  const float y = 86.f * static_cast<float>(ValueManager::kAchievementCount - id) + 160.f;
  label->setPosition(252, y);
  list->addChild(label);
  // The rise of 20 and the fade run together; RemoveSelf follows in the sequence, as otherwise
  // every claim would leave an invisible label in the list.
  label->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::MoveTo::create(kRisingSeconds, engine::Vec2(252, y + 20)),
                              engine::FadeTo::create(kRisingSeconds, 0)}),
       engine::RemoveSelf::create()}));
}

}  // namespace

// Only the claimed flag is tested here, so the caller must make sure that the achievement is
// cleared. The id must lie in 1..kAchievementCount because it indexes the mark array below.
void AchievementScene::getLevel(int id) {
  // Leaving before anything is shown or written is what keeps a repeated tap from paying twice.
  if (isGotRewardArchive(id)) {
    AudioManager::playSE("se/itemclick_failed.mp3");
    return;
  }
  AudioManager::playSE("se/itemclick.mp3");
  const int reward = ValueManager::getAchievementUpdateLevel(id);
  showRisingMessage(id, reward);

  // Saturating first: a level near 2^64 must not wrap round to a small one.
  const unsigned long long level =
      std::min(ValueManager::plusSaturated(ValueManager::getLevel(),
                                           static_cast<unsigned long long>(reward)),
               ValueManager::kMaxLevel);
  // The stored value and the level held by ValueManager get the same capped number; the next claim
  // adds to what ValueManager::getLevel returns, so the two must not drift apart.
  ValueManager::setValueULongLong("hero_level_key", level);
  ValueManager::setLevel(level);
  // The key prefix must match the one isGotRewardArchive reads, or the reward could be claimed
  // again. The temporary string lives until the end of this statement, so its c_str() stays valid
  // for the call.
  ValueManager::setValueBool(ValueManager::keyWithId("is_get_achievement_key_", id).c_str(), true);

  // Shows the mark at once, without rebuilding the list. Id 1 uses element 0.
  if (engine::Sprite* mark = achievementState.clearedAchievementButton[id - 1].get()) {
    mark->setVisible(true);
  }
}

// A menu callback receives only the sender, so the row id is fixed by which method is called. A
// handler's number and the id it passes must stay equal, or a tap pays out another row's reward.
void AchievementScene::onClickGetLevelButton1(engine::Ref*) { getLevel(1); }
void AchievementScene::onClickGetLevelButton2(engine::Ref*) { getLevel(2); }
void AchievementScene::onClickGetLevelButton3(engine::Ref*) { getLevel(3); }
void AchievementScene::onClickGetLevelButton4(engine::Ref*) { getLevel(4); }
void AchievementScene::onClickGetLevelButton5(engine::Ref*) { getLevel(5); }
void AchievementScene::onClickGetLevelButton6(engine::Ref*) { getLevel(6); }
void AchievementScene::onClickGetLevelButton7(engine::Ref*) { getLevel(7); }
void AchievementScene::onClickGetLevelButton8(engine::Ref*) { getLevel(8); }
void AchievementScene::onClickGetLevelButton9(engine::Ref*) { getLevel(9); }
void AchievementScene::onClickGetLevelButton10(engine::Ref*) { getLevel(10); }
void AchievementScene::onClickGetLevelButton11(engine::Ref*) { getLevel(11); }
void AchievementScene::onClickGetLevelButton12(engine::Ref*) { getLevel(12); }
void AchievementScene::onClickGetLevelButton13(engine::Ref*) { getLevel(13); }
void AchievementScene::onClickGetLevelButton14(engine::Ref*) { getLevel(14); }
void AchievementScene::onClickGetLevelButton15(engine::Ref*) { getLevel(15); }
void AchievementScene::onClickGetLevelButton16(engine::Ref*) { getLevel(16); }
void AchievementScene::onClickGetLevelButton17(engine::Ref*) { getLevel(17); }
void AchievementScene::onClickGetLevelButton18(engine::Ref*) { getLevel(18); }
void AchievementScene::onClickGetLevelButton19(engine::Ref*) { getLevel(19); }
void AchievementScene::onClickGetLevelButton20(engine::Ref*) { getLevel(20); }
void AchievementScene::onClickGetLevelButton21(engine::Ref*) { getLevel(21); }
void AchievementScene::onClickGetLevelButton22(engine::Ref*) { getLevel(22); }
void AchievementScene::onClickGetLevelButton23(engine::Ref*) { getLevel(23); }
void AchievementScene::onClickGetLevelButton24(engine::Ref*) { getLevel(24); }
void AchievementScene::onClickGetLevelButton25(engine::Ref*) { getLevel(25); }
void AchievementScene::onClickGetLevelButton26(engine::Ref*) { getLevel(26); }
void AchievementScene::onClickGetLevelButton27(engine::Ref*) { getLevel(27); }
void AchievementScene::onClickGetLevelButton28(engine::Ref*) { getLevel(28); }
void AchievementScene::onClickGetLevelButton29(engine::Ref*) { getLevel(29); }
void AchievementScene::onClickGetLevelButton30(engine::Ref*) { getLevel(30); }
void AchievementScene::onClickGetLevelButton31(engine::Ref*) { getLevel(31); }
void AchievementScene::onClickGetLevelButton32(engine::Ref*) { getLevel(32); }
void AchievementScene::onClickGetLevelButton33(engine::Ref*) { getLevel(33); }
void AchievementScene::onClickGetLevelButton34(engine::Ref*) { getLevel(34); }
void AchievementScene::onClickGetLevelButton35(engine::Ref*) { getLevel(35); }
void AchievementScene::onClickGetLevelButton36(engine::Ref*) { getLevel(36); }
void AchievementScene::onClickGetLevelButton37(engine::Ref*) { getLevel(37); }
void AchievementScene::onClickGetLevelButton38(engine::Ref*) { getLevel(38); }
void AchievementScene::onClickGetLevelButton39(engine::Ref*) { getLevel(39); }
void AchievementScene::onClickGetLevelButton40(engine::Ref*) { getLevel(40); }
void AchievementScene::onClickGetLevelButton41(engine::Ref*) { getLevel(41); }
void AchievementScene::onClickGetLevelButton42(engine::Ref*) { getLevel(42); }
void AchievementScene::onClickGetLevelButton43(engine::Ref*) { getLevel(43); }
void AchievementScene::onClickGetLevelButton44(engine::Ref*) { getLevel(44); }
void AchievementScene::onClickGetLevelButton45(engine::Ref*) { getLevel(45); }
void AchievementScene::onClickGetLevelButton46(engine::Ref*) { getLevel(46); }
void AchievementScene::onClickGetLevelButton47(engine::Ref*) { getLevel(47); }
void AchievementScene::onClickGetLevelButton48(engine::Ref*) { getLevel(48); }
void AchievementScene::onClickGetLevelButton49(engine::Ref*) { getLevel(49); }
// The last id the rules accept; a further achievement needs its own handler here and in the class.
void AchievementScene::onClickGetLevelButton50(engine::Ref*) { getLevel(50); }
