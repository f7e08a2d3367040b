// A home screen with the actions menu at hand: the tab, the rows and the
// buttons of the action and rank-up dialogs, pressed where a player sees them.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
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

  static constexpr engine::Color4B kDialogCream{255, 250, 242, 255};
  // WCAG contrast ratio of two colours (1 to 21).
  static double contrast(engine::Color4B a, engine::Color4B b) {
    auto luminance = [](engine::Color4B c) {
      auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  }
  static engine::Rect worldBox(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
  }
  // The first visible label of the running screen showing text; none when absent.
  static engine::Label* labelWithText(const std::string& text) {
    std::vector<engine::Node*> nodes;
    engine::collectInDrawOrder(engine::Director::getInstance().getRunningScene(), nodes);
    for (engine::Node* node : nodes) {
      auto* label = dynamic_cast<engine::Label*>(node);
      if (label && label->isVisibleInTree() && label->getOpacity() > 0 &&
          label->getString() == text)
        return label;
    }
    return nullptr;
  }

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

  // Watches the rising message `text` from its first frame until it has gone:
  // it must read against the cream dialog (white text, a dark outline of at
  // least 2 at a contrast of 4.5 or more) and never reach the band of any row
  // whose value label is given. Returns the frames it was seen in.
  int expectFeedbackClearOf(const std::string& text, std::initializer_list<engine::Label*> rows) {
    int frames = 0;
    for (int frame = 0; frame < 40; ++frame) {
      engine::Label* message = labelWithText(text);
      if (!message) break;
      ++frames;
      EXPECT_EQ(message->getTextColor(), engine::Color4B::WHITE) << text;
      EXPECT_GE(message->getOutlineWidth(), 2) << text;
      EXPECT_GE(contrast(message->getOutlineColor(), kDialogCream), 4.5) << text;
      const engine::Rect box = worldBox(message);
      for (engine::Label* row : rows) {
        const engine::Rect band = worldBox(row);
        EXPECT_TRUE(box.getMaxY() <= band.getMinY() || box.getMinY() >= band.getMaxY())
            << text << " at y " << box.getMinY() << ".." << box.getMaxY() << " meets the row "
            << band.getMinY() << ".." << band.getMaxY() << " " << row->getString();
      }
      driver().stepFrames(1);
    }
    return frames;
  }

  std::string saveDump() {
    std::string all;
    for (const auto& entry : store().dump()) all += entry.key + "=" + entry.value + "\n";
    return all;
  }
};

}  // namespace home_testing
