/*
 * Builds the lists of string keys, picture paths and sound paths that the asset pack is compared
 * with. Names that follow no numbering are spelled out in initialiser lists, and numbered families
 * are appended by one range helper, so a family grows by changing a bound. The page table feeds
 * the string list, which turns each chapter's page count into that many keys. The key and path
 * lists are built anew on every call and returned by value, so a caller may sort or trim its copy;
 * the page table is one shared constant.
 */
#include "tests/support/asset_keys.h"

namespace testing_support {

namespace {

// Appends prefix, number and suffix for each number from first to last, both ends included. The
// number is written without leading zeros, so ("RANK_", 1, 4) gives RANK_1 to RANK_4. A last below
// first appends nothing, and names already in out are neither checked nor moved.
void addRange(std::vector<std::string>& out, const std::string& prefix, int first, int last,
              const std::string& suffix = "") {
  // The comparison is <= because last is itself a valid number; with < the final name of every
  // family would drop out of the checks.
  for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i) + suffix);
}

}  // namespace

// Returns a reference to a function-local static, which is built on the first call and lives until
// the program ends, so callers may keep the reference.
const std::array<int, 16>& storyPageCounts() {
  // The index is the chapter and the value its number of pages: chapter 0 has 26, chapter 14 has
  // 31, and the sixteen add up to 339. A value left out at the end would become 0, and that
  // chapter would then yield no page keys.
  static const std::array<int, 16> pages = {26, 15, 21, 20, 12, 24, 25, 24,
                                            22, 24, 19, 21, 21, 20, 31, 14};
  return pages;
}

// Starts from the irregular keys and then appends the numbered families. story_title_15_locked is
// spelled out because its tail belongs to a single number, which the range helper would put on a
// whole family.
std::vector<std::string> gameStringKeys() {
  std::vector<std::string> keys = {
      // Header, tabs, menus and dialogs of the home screen.
      "YEN", "YEN_FRONT", "YEN_REAR", "YEN_SECOND_FRONT", "YEN_SECOND_REAR", "YEN_TAP_FRONT",
      "YEN_TAP_REAR", "PER", "PLUS", "TG", "ACTION", "PLAY", "RECOVERY_ALL", "BUTTON_ACHIEVEMENT",
      "HISTORY", "AWAY_MONEY", "UNKNOWN", "ACTION_COUNT", "MONEY", "COST", "BUTTON_CLOSE",
      "BUTTON_ACTION", "BUTTON_RANKUP", "BUTTON_CANT_ACTION", "BUTTON_DO_ACTION", "CURRENT_RANK",
      "CURRENT_RANKUP_BONUS", "NEXT_RANKUP_BONUS", "RANKUP_LEVEL", "RANKUP_COST",
      "BUTTON_DO_RANKUP", "BUTTON_CANT_RANKUP_BECAUSE_RANKMAX", "BUTTON_CANT_RANKUP_BECAUSE_LESSLV",
      "BUTTON_CANT_RANKUP_BECAUSE_LESSMONEY", "BUTTON_PROCEED", "UPDATE_LEVEL", "ENGAGED_PER_LIST",
      "ENGAGED_PER_DETAIL", "BUTTON_PLAY", "OF", "OF_DESCRIPTION", "CURRENT_EFFECT",
      "OF_POSSESSION_COUNT", "BUTTON_USE", "BUTTON_USE_OF", "TG_DESCRIPTION", "TG_POSSESSION_COUNT",
      "BUTTON_USE_TG", "AFTER", "SECOND", "GET_TG", "MOVIE_DESCRIPTION", "BUTTON_WATCH",
      "GET_REVIEW_OF_PRESENT_HOME", "BUTTON_REVIEW", "SHARE_HASH_TAG",
      // Clocks and notifications.
      "CORON", "SHARE_UNLOCKED_TIME", "NOTIFICATION_GET_ACTION",
      "NOTIFICATION_RECOVERY_STAMINA_ALL",
      // Date scene.
      "PLAY_TEXT_DOT_1", "PLAY_TEXT_DOT_2", "PLAY_TEXT_DOT_3", "PLAY_FAILED_TEXT_1",
      "PLAY_FAILED_TEXT_2",
      // History and achievement screens.
      "STORY", "TOTAL_MONEY", "CLEAN_COUNT", "LOST_TOTAL_MONEY", "ACTION_GET_PER",
      "RANKUP_COMPLETED_PER", "ARCHIVE_COMPLETED_PER", "COUNT", "BUTTON_BACK", "ACHIEVEMENT",
      "CANT_DO_ACHIVEMENT", "BUTTON_NOT_CLEARED", "BUTTON_DO_ACHIVEMENT_LEVELUP", "Lv.",
      "story_title_15_locked",
      // Story player.
      "story_chara_name_hero", "story_chara_name_heroin", "story_chara_name_dog",
      "story_chara_name_dog_unnamed", "story_get_all_achivement",
      // Tutorial end.
      "tutorial_end_dialog_1", "tutorial_end_dialog_2",
      // Save failure notice.
      "SAVE_FAILED_READ_ONLY", "SAVE_FAILED_DISK_FULL", "SAVE_FAILED_LOCKED",
      "SAVE_FAILED_DISK_ERROR"};
  addRange(keys, "RANK_", 1, 4);
  addRange(keys, "tutorial_", 1, 25);
  // This family and story_title_ count from 0, so the bounds 0 and 10 give eleven keys, opening_0
  // to opening_10.
  addRange(keys, "opening_", 0, 10);
  addRange(keys, "story_title_", 0, 15);
  addRange(keys, "story_unlock_action_", 1, 14);
  // Starts at 2, so there is no story_unlock_play_1 in the list; 2 to 15 makes fourteen keys.
  addRange(keys, "story_unlock_play_", 2, 15);
  const auto& pages = storyPageCounts();
  // The chapter number becomes part of the prefix and the helper counts the pages from 1. Chapter
  // 4 with its 12 pages gives story_4_1 to story_4_12. The bound 16 is the size of the page array,
  // so the two have to change together.
  for (int chapter = 0; chapter < 16; ++chapter)
    addRange(keys, "story_" + std::to_string(chapter) + "_", 1, pages[chapter]);
  addRange(keys, "ACTION_NAME_", 1, 14);
  addRange(keys, "ACTION_DESCRIPTION_", 1, 14);
  // The suffix comes after the number: SHARE_TEXT_ACTION_1_FRONT, not SHARE_TEXT_ACTION_FRONT_1.
  // Each of the 14 actions gets a _FRONT and a _REAR key.
  addRange(keys, "SHARE_TEXT_ACTION_", 1, 14, "_FRONT");
  addRange(keys, "SHARE_TEXT_ACTION_", 1, 14, "_REAR");
  addRange(keys, "PLAY_SPOT_NAME_", 1, 15);
  addRange(keys, "PLAY_SPOT_DESCRIPTION_", 1, 15);
  // Spot 1 is never locked, so its locked text is never asked for.
  addRange(keys, "PLAY_SPOT_DESCRIPTION_LOCKED_", 2, 15);
  addRange(keys, "PLAY_TEXT_START_", 1, 15);
  addRange(keys, "PLAY_SUCCESS_TEXT_", 1, 15);
  addRange(keys, "PLAY_SUCCESS_TEXT_LEVELUP_", 1, 15);
  addRange(keys, "SHARE_TEXT_PLAY_", 1, 15);
  addRange(keys, "ACHIEVEMENT_NAME_", 1, 50);
  return keys;
}

// Entries carry their extension, since .png and .jpg are mixed even within one folder. For the
// numbered families the extension travels in the suffix argument; without it the helper would
// append a bare stem that names no file.
std::vector<std::string> gamePicturePaths() {
  std::vector<std::string> paths = {"common/bg.png",
                                    "common/button_gray.png",
                                    "common/button_green.png",
                                    "common/and_share_btn.png",
                                    "common/twitter.png",
                                    "common/label.png",
                                    "common/view_dialog.png",
                                    "home/header_status_box.png",
                                    "home/button_of.png",
                                    "home/button_share.png",
                                    "home/button_movie.png",
                                    "home/view_common.png",
                                    "home/of_large.png",
                                    "home/tap_large.png",
                                    "home/view_movie.png",
                                    "home/menu/view_action.png",
                                    "home/field/field_heroin_stand.png",
                                    "home/field/field_heroin_walk_a.png",
                                    "home/field/field_heroin_walk_b.png",
                                    "home/field/field_heroin_talk.png",
                                    "home/field/field_bubble.png",
                                    "home/action/view_action.png",
                                    "home/action/view_action_act.png",
                                    "home/play/play_list.png",
                                    "home/play/view_play.png",
                                    "home/play/view_play_act.png",
                                    "home/play/play_large.png",
                                    "home/play/button_play.png",
                                    "home/play/button_play_face.png",
                                    "tab/tab_action.png",
                                    "tab/tab_achievement.png",
                                    "tab/tab_history.png",
                                    "tab/tab_back.png",
                                    "tutorial/tutorial_bubble_large.png",
                                    "tutorial/arrow_down.png",
                                    "tutorial/arrow_right.png",
                                    "event/play/play_bg.png",
                                    "event/play/play_bg_oko.png",
                                    "event/play/play_bubble_large.png",
                                    "event/play/play_bubble_large_oko.png",
                                    "event/play/play_chara_success.png",
                                    "event/play/play_chara_oko.png",
                                    "event/play/hero_walk_a.png",
                                    "event/play/hero_walk_b.png",
                                    "event/story/story_bg_opening.png",
                                    "event/story/story_bg_1.jpg",
                                    "event/story/story_bg_2.jpg",
                                    "event/story/story_bg_3.jpg",
                                    "event/story/story_bg_ending.jpg",
                                    "event/story/story_bg_extra.jpg",
                                    "event/story/story_father.png",
                                    "event/story/story_bubble.png",
                                    "event/story/button_story_proceed_small.png",
                                    "history/button_sound_on.png",
                                    "history/button_sound_off.png",
                                    "history/button_story_0_act.png",
                                    "history/button_story_15_act.png",
                                    "history/button_story_15.png",
                                    "achievement/list_achievement.png",
                                    "achievement/list_achievement_cleared.png",
                                    "achievement/button_reward.png",
                                    "achievement/button_reward_cleared.png",
                                    "achievement/button_reward_got_reward.png"};
  addRange(paths, "home/menu/view_play_", 0, 3, ".png");
  addRange(paths, "tab/tab_play_", 0, 3, ".png");
  addRange(paths, "home/field/field_bg_", 0, 14, ".png");
  addRange(paths, "home/field/field_bg_footer_", 1, 3, ".png");
  // Both forms of each action picture are listed, plain and _act, so an added action needs four
  // pictures: list and large, each in two forms.
  addRange(paths, "home/action/action_list_", 1, 14, ".png");
  addRange(paths, "home/action/action_list_", 1, 14, "_act.png");
  addRange(paths, "home/action/action_large_", 1, 14, ".png");
  addRange(paths, "home/action/action_large_", 1, 14, "_act.png");
  // Only the _act pictures are numbered here. The plain counterparts are the single unnumbered
  // home/play/play_list.png and home/play/play_large.png in the list above.
  addRange(paths, "home/play/play_list_", 1, 15, "_act.png");
  addRange(paths, "home/play/play_large_", 1, 15, "_act.png");
  addRange(paths, "event/play/play_event_", 1, 15, ".jpg");
  addRange(paths, "event/story/story_heroin_", 1, 6, ".png");
  addRange(paths, "event/story/story_cut_", 1, 14, ".jpg");
  // Covers stories 1 to 14 in both forms. The two ends are written out above because they differ:
  // 15 has both forms as well, while 0 has only button_story_0_act.png.
  addRange(paths, "history/button_story_", 1, 14, "_act.png");
  addRange(paths, "history/button_story_", 1, 14, ".png");
  return paths;
}

// Paths start at the bgm or se folder, the same form GameFixture::effectsPlayed() returns once it
// has cut off the asset root, so the two can be compared as they are.
std::vector<std::string> gameSoundPaths() {
  return {"bgm/bgm_opening.mp3",  "bgm/bgm_default.mp3",
          "bgm/bgm_play.mp3",     "bgm/bgm_ending.mp3",
          "se/click.mp3",         "se/cancel.mp3",
          "se/itemclick.mp3",     "se/itemclick_failed.mp3",
          "se/okanefuel.mp3",     "se/cleaning.mp3",
          "se/play.mp3",          "se/play_beep.mp3",
          "se/play_success.mp3",  "se/play_failed_1.mp3",
          "se/play_failed_2.mp3", "se/play_failed_3.mp3",
          "se/jingle.mp3"};
}

}  // namespace testing_support
