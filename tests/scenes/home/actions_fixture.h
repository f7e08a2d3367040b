// A home screen with the actions menu at hand: the tab, the rows and the
// buttons of the action and rank-up dialogs, pressed where a player sees them.
#pragma once

#include <string>

#include "engine/menu.h"
#include "engine/settings.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/action_rows.h"

namespace home_testing {

class ActionsFixture : public HomeFixture {
 protected:
  // Centres of the buttons, on the canvas, for the standard dialog pictures.
  static constexpr engine::Vec2 kActionTab{43, 30};
  static constexpr engine::Vec2 kDialogClose{64, 111};
  static constexpr engine::Vec2 kRankupButton{160, 111};
  static constexpr engine::Vec2 kBuyButton{256, 111};
  static constexpr engine::Vec2 kRankupClose{104, 300};
  static constexpr engine::Vec2 kRankupDo{216, 300};
  static constexpr engine::Vec2 kRankupMaxClose{160, 300};

  void press(engine::Vec2 at) { driver().tap(at.x, at.y); }

  // A returning player holding money, with the home screen open.
  void openWithMoney(unsigned long long money) {
    returningPlayer();
    setStored("current_money_key", money);
    openHome();
  }

  void scrollToRow(int id) { testing_support::scrollToActionRow(driver(), id); }

  // The row's item, found through its count label.
  static engine::Node* rowItem(int id) {
    engine::Label* count = homeState.ActionCountLabel[id - 1].get();
    return count ? count->getParent() : nullptr;
  }
  static engine::Vec2 rowCentre(int id) { return testing_support::actionRowCentre(id); }
  void pressRow(int id) { press(rowCentre(id)); }

  // Tab, then the row: the action's detail dialog.
  void openAction(int id) {
    press(kActionTab);
    pressRow(id);
  }

  static std::string textOf(engine::Label* label) { return label ? label->getString() : "<none>"; }
  std::string rateLabel() { return textOf(home()->getGetMoneyRateLabel()); }
  static std::string perSecond(unsigned long long money) {
    return L("YEN_SECOND_FRONT") + ValueManager::formatNumber(money) + L("YEN_SECOND_REAR");
  }

  std::string saveDump() {
    std::string all;
    for (const auto& entry : store().dump()) all += entry.key + "=" + entry.value + "\n";
    return all;
  }
};

}  // namespace home_testing
