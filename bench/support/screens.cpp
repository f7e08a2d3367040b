#include "bench/support/screens.h"

namespace bench {

GameOptions playingSave() {
  GameOptions options;
  options.integers = {{"current_money_key", 1'234'567}, {"total_money_key", 9'876'543},
                      {"action_count_key_1", 12},       {"action_count_key_2", 5},
                      {"action_count_key_3", 2},        {"play_spot_stamina_key", 3}};
  return options;
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> list = {
      {"home idle", [](Game&) {}, nullptr},
  };
  return list;
}

}  // namespace bench
