// Two players on one machine, each with a data folder of their own, sharing the local
// social network's store and one real score server: hearts asked for, answered and
// accepted through the game's own dialogs, and one player's best score in the other's
// ranking strip.
#include "SocialScreenFixture.h"

#include "gamelayer/GameLayer.h"
#include "scene/FriendRank.h"
#include "scene/MessageNode.h"
#include "scene/MessagePopLayer.h"
#include "scene/RestoreHeartPopLayer.h"
#include "scene/ScrollView.h"
#include "scene/StartLevelLayer.h"
#include "scene/TopListNode.h"
#include "scene/WinLevelLayer.h"

#include "layout/ControlButton.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"

using namespace socialtest;

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace {

class TwoPlayersTest : public SocialScreenFixture {
  protected:
    void SetUp() override {
        SocialScreenFixture::SetUp();
        addPlayer("ann", "Ann Reef");
        addPlayer("ben", "Ben Sand");
        befriend("ann", "ben");
        m_annFolder = writable.path();
        m_benFolder = newDataFolder();
        ASSERT_FALSE(m_benFolder.empty());
    }
    void play(const std::string& account) {
        switchPlayer(account, account == "ann" ? m_annFolder : m_benFolder);
        login();
    }
    // The heart messages dialog, opened as from the map's message button.
    MessagePopLayer* openMessages() {
        MessagePopLayer* dialog = MessagePopLayer::node();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        show(dialog);
        stepFrames(30);
        return dialog;
    }
    void accept(MessagePopLayer* dialog) {
        const int refreshed = notes.count("fb_incomingRequest");
        tap(findNamed(dialog, "accept"));
        ASSERT_GE(stepUntil([&] { return notes.count("fb_incomingRequest") > refreshed; }), 0);
        stepFrames(35);
    }

    // The button of the dialog with that title.
    static eng::ControlButton* buttonTitled(eng::Node* root, const std::string& title) {
        if (auto* button = dynamic_cast<eng::ControlButton*>(root))
            if (button->getCurrentTitle() == title)
                return button;
        for (const auto& child : root->getChildren())
            if (eng::ControlButton* found = buttonTitled(child.get(), title))
                return found;
        return nullptr;
    }

    std::string m_annFolder, m_benFolder;
};

TEST_F(TwoPlayersTest, AnAskedHeartComesBackAsALifeAndTheFriendsBestScoreIsRanked) {
    testsupport::LogCapture log;

    // Ben wins level 1 with 2400: the level end stores and uploads his best score.
    play("ben");
    eng::Scene* level = GameLayer::scene(1, false);
    ASSERT_NE(level, nullptr);
    eng::Director::getInstance()->runWithScene(level);
    stepFrames(2);
    auto* game = dynamic_cast<GameLayer*>(level->getChildren().front().get());
    ASSERT_NE(game, nullptr);
    game->won = true;
    game->score = 2400;
    game->gameOver();
    ASSERT_GE(stepUntil([&] { return log.contains("post score status is"); }), 0);
    EXPECT_TRUE(log.contains("post score status is 1"));
    EXPECT_EQ(DBHandler::m_instance.getLevelScore(1), 2400);
    const int bensLives = lives();
    // He shares the win from the win dialog: a post on his wall.
    WinLevelLayer* win = nullptr;
    for (const auto& child : game->getChildren())
        if (auto* w = dynamic_cast<WinLevelLayer*>(child.get()))
            win = w;
    ASSERT_NE(win, nullptr);
    stepFrames(30);
    tap(buttonTitled(win, "Share"));
    stepFrames(3);
    const std::vector<social::LocalWallPost> wall = network()->store().wallOf("ben");
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].message, WinLevelLayer::shareMessage(1, 2400, win->getStars()));
    EXPECT_EQ(wall[0].picture, ScoreServerConfig::badgeIconUrl(1));

    // Ann, with two lives, asks her friends for a heart from the lives dialog.
    play("ann");
    setLives(2);
    RestoreHeartPopLayer* livesDialog = RestoreHeartPopLayer::node();
    show(livesDialog);
    stepFrames(30);
    notes.clear();
    tap(findNamed(livesDialog, "ask"));
    ASSERT_GE(stepUntil([&] { return notes.has("fb_invitefriend_success"); }), 0);

    // Ben finds the ask among his messages and answers it.
    play("ben");
    EXPECT_EQ(heartmessages::pendingCount(network()), 1);
    MessagePopLayer* bens = openMessages();
    ASSERT_NE(bens, nullptr);
    ASSERT_EQ(bens->getRows().size(), 1u);
    EXPECT_EQ(bens->getRows()[0]->getDescriptionLabel()->getString(), "Ann Reef\nasked you one heart!");
    accept(bens);
    EXPECT_EQ(heartmessages::pendingCount(network()), 0);
    EXPECT_EQ(lives(), bensLives); // answering an ask gives Ben nothing

    // Ann accepts Ben's heart: one more life.
    play("ann");
    EXPECT_EQ(lives(), 2);
    EXPECT_EQ(heartmessages::pendingCount(network()), 1);
    MessagePopLayer* anns = openMessages();
    ASSERT_NE(anns, nullptr);
    ASSERT_EQ(anns->getRows().size(), 1u);
    EXPECT_EQ(anns->getRows()[0]->getDescriptionLabel()->getString(), "Ben Sand\ngave you one heart!");
    accept(anns);
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(heartmessages::pendingCount(network()), 0);
    EXPECT_TRUE(network()->store().requestsTo("ann").empty());
    EXPECT_TRUE(network()->store().requestsTo("ben").empty());

    // Level 1's start dialog ranks Ben's best score; Ann has none of her own there.
    StartLevelLayer* start = StartLevelLayer::node(1);
    show(start);
    auto* strip = dynamic_cast<TopListNode*>(start->member("m_pTopListNode"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->getScrollView(), nullptr);
    const auto& cards = strip->getScrollView()->getContainer()->getChildren();
    ASSERT_EQ(cards.size(), 1u);
    auto* card = dynamic_cast<FriendRank*>(cards[0].get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getFBID(), "ben");
    EXPECT_EQ(card->getNameLabel()->getString(), "Ben Sand");
    EXPECT_EQ(card->getScoreLabel()->getString(), "2400");
    EXPECT_EQ(card->getRankLabel()->getString(), "1");
    EXPECT_TRUE(card->getHeartButton()->isVisible());
}

} // namespace

#endif
