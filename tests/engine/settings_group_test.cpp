// One commit per game event: the writes of one callback reach the file
// together when it returns, never one by one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <thread>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/settings.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using testing_support::inFile;

// Checks at which moment writes to the settings store reach its SQLite file, comparing what the
// store returns with what inFile() finds in the file. Each test gets the store singleton opened on
// a save in its own temporary directory. Some tests open groups by hand, with a second thread or a
// second connection interfering; the last one lets the engine's callbacks run purchase(), which
// looks at the file between its two writes. A group commits in its destructor, so the closing
// braces in the tests are the commit points.
class SettingsGroupTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(store().open(path()));
  }
  void TearDown() override {
    // Closed while the directory still exists: dir_ is a member and is removed only after
    // TearDown.
    store().close();
    CoreTest::TearDown();
  }
  Settings& store() { return Settings::getInstance(); }
  std::string path() const { return dir_.file("save.db"); }

  // A purchase: money and count, checked half-way from outside.
  std::function<void()> purchase() {
    return [this] {
      store().setStringForKey("current_money_key", "40");
      // Only the first purchase is probed. The timer case can fire twice in its 12 frames, and by
      // the second time the file already holds 40 from the first commit.
      if (purchases_ == 0) halfWay_ = inFile(path(), "current_money_key");
      store().setStringForKey("action_count_key_1", "1");
      ++purchases_;
    };
  }

  testing_support::TempDir dir_;
  // Empty when the key is not in the file, which differs from a key holding an empty string.
  std::optional<std::string> halfWay_;
  int purchases_ = 0;
};

TEST_F(SettingsGroupTest, AGroupCommitsOnceWhenTheOutermostCloses) {
  store().setStringForKey("current_money_key", "100");  // outside a group: at once
  EXPECT_EQ(inFile(path(), "current_money_key"), "100");
  {
    Settings::Group outer;
    store().setStringForKey("current_money_key", "40");
    {
      Settings::Group inner;
      store().setStringForKey("action_count_key_1", "1");
      store().removeKey("stale");
    }
    // The inner group has closed by now, yet its writes wait with the outer one's: the store
    // answers 40 while the file still says 100.
    EXPECT_EQ(store().getStringForKey("current_money_key"), "40") << "reads see the group";
    EXPECT_EQ(inFile(path(), "current_money_key"), "100") << "the inner group committed";
    EXPECT_EQ(inFile(path(), "action_count_key_1"), std::nullopt);
    EXPECT_TRUE(store().hasUnsavedWrites());
  }
  EXPECT_FALSE(store().hasUnsavedWrites());
  EXPECT_EQ(inFile(path(), "current_money_key"), "40");
  EXPECT_EQ(inFile(path(), "action_count_key_1"), "1");
}

TEST_F(SettingsGroupTest, AnotherThreadsWriteIsItsOwnCommitAndLeavesTheGroupOpen) {
  // Open until the test returns, so the file checks below run before its commit, and that commit
  // still comes before TearDown closes the store.
  Settings::Group group;
  store().setStringForKey("current_money_key", "40");
  // A group covers only the thread that opened it, so this write commits at once and must not take
  // the waiting money along.
  std::thread platform([this] { store().setBoolForKey("key_is_get_coin_movie_ad", true); });
  // Joined first, so the write has finished when the file is read.
  platform.join();
  EXPECT_EQ(inFile(path(), "key_is_get_coin_movie_ad"), "true");
  EXPECT_EQ(inFile(path(), "current_money_key"), std::nullopt) << "half a group reached the file";
}

// The notice goes only once nothing earned during the failure waits any more:
// a later one-key commit (the platform thread's) does not save the group.
TEST_F(SettingsGroupTest, AOneKeyCommitAfterAFailedGroupLeavesTheProblemShown) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // Takes SQLite's write lock on a second connection, so the commit at the end of the group below
  // fails. The two writes stay in the store, waiting.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    Settings::Group group;
    store().setStringForKey("current_money_key", "40");
    store().setStringForKey("action_count_key_1", "1");
  }
  EXPECT_EQ(store().saveProblem(), Settings::SaveProblem::LOCKED);
  // Frees the lock: from here on commits can succeed again.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  std::thread platform([this] { store().setBoolForKey("key_is_get_coin_movie_ad", true); });
  platform.join();
  EXPECT_EQ(inFile(path(), "key_is_get_coin_movie_ad"), "true");
  EXPECT_EQ(inFile(path(), "current_money_key"), std::nullopt);
  EXPECT_EQ(store().saveProblem(), Settings::SaveProblem::LOCKED) << "the purchase is not saved";

  {
    // This group writes one key, but its commit also carries the two left from the failed group,
    // and only then is the problem cleared.
    Settings::Group next;
    store().setStringForKey("tap_count_key", "1");
  }
  EXPECT_EQ(store().saveProblem(), Settings::SaveProblem::NONE);
  EXPECT_EQ(inFile(path(), "current_money_key"), "40");
  EXPECT_EQ(inFile(path(), "action_count_key_1"), "1");
}

// Every kind of callback the engine runs is one event.
TEST_F(SettingsGroupTest, EachEngineCallbackIsOneCommit) {
  // One way to get purchase() called. arm receives a node that is already in the scene and covers
  // the whole design area, so a tap anywhere lands on it.
  struct Case {
    const char* name;
    std::function<void(Node*)> arm;
  };
  const Case cases[] = {
      {"timer", [this](Node* n) { n->schedule([this](float) { purchase()(); }, 0.1f, "buy"); }},
      {"action step",
       [this](Node* n) {
         // The delay takes three frames, so the purchase runs as a later step of the sequence and
         // not inside runAction().
         n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create(purchase())}));
       }},
      {"posted task", [this](Node*) { Director::getInstance().postToMainThread(purchase()); }},
      {"touch",
       [this](Node* n) {
         auto* l = EventListenerTouchOneByOne::create();
         // Claiming the touch is what gets onTouchEnded called for it.
         l->onTouchBegan = [](Touch*, Event*) { return true; };
         l->onTouchEnded = [this](Touch*, Event*) { purchase()(); };
         n->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         driver().stepFrames(1);
         driver().tap(10, 10);
       }},
      {"key",
       [this](Node* n) {
         auto* l = EventListenerKeyboard::create();
         l->onKeyReleased = [this](KeyCode, Event*) { purchase()(); };
         n->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         driver().stepFrames(1);
         driver().pressBack();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file. Without this reset, the 40 and 1 left by the case before would
    // satisfy the checks below.
    store().setStringForKey("current_money_key", "100");
    store().removeKey("action_count_key_1");
    // Also makes purchase() probe the file again.
    purchases_ = 0;
    Node* node = Node::create();
    node->setContentSize(Size(320, 568));
    scene()->addChild(node);
    c.arm(node);
    frames(12);
    // Takes the node's callbacks away, so the repeating timer cannot buy during the next case.
    node->removeFromParent();
    ASSERT_GE(purchases_, 1);
    EXPECT_EQ(halfWay_, "100") << "the money reached the file before the count";
    EXPECT_EQ(inFile(path(), "current_money_key"), "40");
    EXPECT_EQ(inFile(path(), "action_count_key_1"), "1");
  }
}

}  // namespace
}  // namespace engine
