// Removal, scoring and collection, played on the levels whose refill cannot match (new pieces
// are "universal"), so a move's points stand alone. Their board:
//   r2: 2 3 2 3 2 3      level 69 has ice, shell and double ice here: I S J 3 2 3
//   r3: 1 1 4 2 5 4      the fish of (4,2) moved up makes 1 1 1 in row 3
//   r4: 4 5 1 5 4 5
// Level 66 has "element1" as a target, 68 "bubble" (with a bubble over (3,1)), 78 the same
// bubble without it, 67 and 69 neither.
#include "MatchTestSupport.h"

#include "scene/LevelTargetNode.h"
#include "scene/TargetLayer.h"

#include "layout/LabelText.h"

#include <set>

using matchtest::MatchTest;

namespace {

class RemovalTest : public MatchTest {};

struct ScoreCase {
    const char* name;
    int level;
    int score;
    bool bubbleFishStays;
};

TEST_F(RemovalTest, LinesScoreByTheirPiecesAndTargets) {
    const ScoreCase cases[] = {
        {"three fish of a target colour", 66, 3 * 30, false},
        {"three fish of another colour", 67, 3 * 10, false},
        {"a bubble that is a target, over one of the fish", 68, 2 * 10 + 3 * 33, true},
        {"a bubble that is no target", 78, 2 * 10 + 33, true},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.level));
        eng::RefPtr<MosaroSprite> middle = at(3, 1);
        eng::RefPtr<MosaroSprite> ends[2] = {at(3, 0), at(4, 2)};
        drag(4, 2, 0, 40);
        // The points of this line, before the fall it causes lines up anything else.
        while (ends[0]->getParent() || ends[1]->getParent())
            step();
        EXPECT_EQ(m_layer->score, c.score);
        EXPECT_EQ(m_layer->targetLayer->getBarPercentage(),
                  std::min(c.score * 100.0f / 360, 100.0f) * 0.5f + 38);
        if (c.bubbleFishStays) {
            EXPECT_EQ(at(3, 1), middle.get());
            EXPECT_FALSE(middle->getAttributes() & FLAG_BUBBLE);
            EXPECT_EQ(middle->getBubbleSprite(), nullptr);
            EXPECT_EQ(m_layer->collected["bubble"], 1);
            EXPECT_EQ(m_layer->collected["element1"], 2);
        } else {
            EXPECT_EQ(middle->getParent(), nullptr);
            EXPECT_EQ(m_layer->collected["element1"], 3);
            EXPECT_EQ(m_layer->collected["element0"], 3);
        }
        eng::Director::getInstance()->reset();
    }
}

TEST_F(RemovalTest, TargetFishFlyToTheirTargetBeforeTheyCount) {
    ASSERT_TRUE(start(66));
    eng::RefPtr<MosaroSprite> first = at(3, 0);
    m_audio->clearCalls();
    drag(4, 2, 0, 40);
    step(12); // the swap ends, the scan marks, the removal starts the flights
    EXPECT_EQ(first->getParent(), m_layer->effectNode.get());
    EXPECT_TRUE(first->getUnStableFlag());
    EXPECT_EQ(m_layer->score, 0);
    const eng::Vec2 target =
        m_layer->boardNode->convertToNodeSpace(m_layer->targetLayer->getCollectTargetPosition("element1"));
    seconds(1.0f);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(m_layer->score, 90);
    EXPECT_EQ(played("sound/fly_target.mp3"), 3);
    EXPECT_NE(target, eng::Vec2(0, 0));
}

// The count label of the HUD's "element1" target as it stands, read past the strip (whose
// node getter brings the counts up to date first).
std::string shownElement1Count(GameLayer* layer) {
    for (const auto& child : layer->targetLayer->getTargetContainer()->getChildren()) {
        auto* node = dynamic_cast<LevelTargetNode*>(child.get());
        if (node && node->getType() == "element1") return eng::labelText(node->getCountLabel());
    }
    return "<no element1 target>";
}

TEST_F(RemovalTest, EveryDrawnFrameShowsTheTargetCountCollectedSoFar) {
    ASSERT_TRUE(start(66));
    drag(4, 2, 0, 40);
    std::set<std::string> shown;
    for (int frame = 0; frame < 90; ++frame) {
        step();
        const std::string now = shownElement1Count(m_layer);
        EXPECT_EQ(now, std::to_string(m_layer->collected["element1"]) + "/30") << frame;
        shown.insert(now);
    }
    // The fish arrive in more than one frame, and the strip followed them to the last.
    EXPECT_GE(shown.size(), 3u);
    EXPECT_EQ(*shown.rbegin(), "3/30");
}

TEST_F(RemovalTest, TargetCountsCollectedBetweenFramesShowToReadersAndTheLostLevel) {
    ASSERT_TRUE(start(66));
    LevelTargetNode* node = m_layer->targetLayer->getTargetNode(0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getType(), "element1");
    // Frames that are not drawn (as in an automatic play) write no label...
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    eng::Director::getInstance()->setRenderer(nullptr);
    m_layer->addCollection("element1", 4);
    m_layer->addCollection("element1", 3);
    step();
    EXPECT_EQ(shownElement1Count(m_layer), "0/30");
    // ...but the next drawn frame shows the count of that moment.
    eng::Director::getInstance()->setRenderer(renderer);
    step();
    EXPECT_EQ(shownElement1Count(m_layer), "7/30");
    // Whoever asks the strip for a node sees the count at once.
    m_layer->addCollection("element1", 2);
    EXPECT_EQ(eng::labelText(m_layer->targetLayer->getTargetNode(0)->getCountLabel()), "9/30");
    EXPECT_FALSE(node->isCompleted());
    // The lost level's mark goes by the count of its moment: a target reached just before
    // keeps its green and gets no cross.
    m_layer->addCollection("element1", 21);
    m_layer->targetLayer->showFailedFlag();
    EXPECT_EQ(shownElement1Count(m_layer), "30/30");
    EXPECT_TRUE(node->isCompleted());
    EXPECT_FALSE(node->getCrossIcon()->isVisible());
    EXPECT_EQ(node->getCountLabel()->getColor(), LevelTargetNode::COMPLETED_COLOR);
}

TEST_F(RemovalTest, ObstaclesBesideALineReactByWhoMadeIt) {
    // Level 69: ice over (3,0), a shell over (3,1), double ice over (3,2).
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's line" : "a line made without a swap");
        ASSERT_TRUE(start(69));
        eng::RefPtr<MosaroSprite> ice = at(2, 0), shell = at(2, 1), ice2 = at(2, 2);
        if (player) {
            drag(4, 2, 0, 40);
        } else {
            MosaroSprite* fish = at(4, 2);
            MosaroSprite* other = at(3, 2);
            ASSERT_TRUE(m_layer->getUtil()->swapInMatrix(fish, other));
            const eng::Vec2 p = fish->getPosition();
            fish->setPosition(other->getPosition());
            other->setPosition(p);
        }
        while (ice->getParent())
            step();
        EXPECT_EQ(m_layer->score, 30 + 30); // the line and the ice
        EXPECT_EQ(shell->shellStage, player ? 2 : 1);
        EXPECT_EQ(shell->getParent(), m_layer->boardNode.get());
        EXPECT_EQ(ice2->getParent(), m_layer->boardNode.get());
        EXPECT_FALSE(ice2->getIsNeedRemove());
        ASSERT_TRUE(settle());
        EXPECT_EQ(at(2, 2), ice2.get());
        EXPECT_EQ(shell->shellStage, player ? 2 : 1);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(RemovalTest, ShellNeedsTwoHitsToBeFullAndAThirdToLeave) {
    ASSERT_TRUE(start(67));
    eng::RefPtr<MosaroSprite> shell = place(2, 2, "shell");
    for (int hit = 1; hit <= 2; ++hit) {
        shell->setIsNeedRemove(true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(shell->shellStage, 1 + hit);
        EXPECT_EQ(at(2, 2), shell.get());
    }
    EXPECT_TRUE(shell->isFull());
    shell->setIsNeedRemove(true);
    while (shell->getParent())
        step();
    EXPECT_EQ(m_layer->score, 66);
}

TEST_F(RemovalTest, CollectedCountsNeverDropBelowZero) {
    ASSERT_TRUE(start(66));
    struct Step {
        const char* type;
        int n;
        int element1, element0, score;
    } steps[] = {
        {"element1", 2, 2, 2, 60},
        {"element1", -5, 0, 0, 60 - 150},
        {"element2", 1, 0, 1, -90 + 10},
        {"bombelement1", 1, 0, 1, -80 + 20},
        {"", 4, 0, 1, -60},
        {"element0", -3, 0, 0, -60 - 30},
    };
    for (const Step& s : steps) {
        m_layer->addCollection(s.type, s.n);
        EXPECT_EQ(m_layer->collected["element1"], s.element1) << s.type << " " << s.n;
        EXPECT_EQ(m_layer->collected["element0"], s.element0) << s.type << " " << s.n;
        EXPECT_EQ(m_layer->score, s.score) << s.type << " " << s.n;
    }
    EXPECT_EQ(m_layer->collected.count("bombelement1"), 0u);
}

TEST_F(RemovalTest, ScoreTableWithTheTargetBonus) {
    ASSERT_TRUE(start(66)); // "element1" is the target
    const std::pair<const char*, int> cases[] = {{"element1", 30},
                                                 {"element2", 10},
                                                 {"bombelement1", 20},
                                                 {"bubble", 33},
                                                 {"ice", 30},
                                                 {"ice2", 33},
                                                 {"ice2magicterrain", 33},
                                                 {"shell", 66},
                                                 {"zerg", 66},
                                                 {"minifishtank", 10},
                                                 {"eatpropmonster", 10},
                                                 {"jelly", 10},
                                                 {"compose1", 0},
                                                 {"universal", 0},
                                                 {"end", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_layer->getUtil()->getScore(c.first), c.second) << c.first;
}

TEST_F(RemovalTest, ExplodedBombsTakeMoreFishBackEachTime) {
    ASSERT_TRUE(start(66));
    struct Case {
        int bombZeroCount;
        std::set<int> taken;
    } cases[] = {{1, {1, 2}}, {2, {2, 3}}, {6, {7, 8}}, {9, {10}}, {30, {10}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int trial = 0; trial < 40; ++trial) {
            m_layer->bombZeroCount = c.bombZeroCount;
            m_layer->bombZeroType = "element1";
            m_layer->collected["element1"] = 50;
            MosaroSprite* bomb =
                MosaroSprite::node({"bombelement1", FLAG_BASIC | FLAG_BOMB}, 0, 0, 0, ROWCOL_NONE);
            m_layer->effectNode->addChild(bomb);
            ASSERT_TRUE(bomb->isFull());
            m_layer->removeMosaroSprite(bomb);
            seen.insert(50 - m_layer->collected["element1"]);
        }
        EXPECT_EQ(seen, c.taken) << c.bombZeroCount;
    }
}

TEST_F(RemovalTest, ZeroedBombUnderABubbleLosesTheBubbleFirst) {
    ASSERT_TRUE(start(67));
    MosaroSprite* bomb = place(0, 0, "bombelement4", FLAG_BUBBLE, 0);
    bomb->setIsNeedRemove(true);
    step();
    EXPECT_FALSE(bomb->getAttributes() & FLAG_BUBBLE);
    EXPECT_TRUE(bomb->getIsNeedRemove());
    EXPECT_TRUE(m_layer->explodedBombs.empty());
    step();
    ASSERT_EQ(m_layer->explodedBombs.size(), 1u);
    EXPECT_EQ(m_layer->explodedBombs.front().get(), bomb);
    EXPECT_FALSE(bomb->getIsNeedRemove());
    EXPECT_EQ(at(0, 0), bomb);
}

} // namespace

namespace {

TEST_F(RemovalTest, FishCarriedAwayByAPropCountTwice) {
    ASSERT_TRUE(start(66)); // "element1" is the target
    // A fish in a bubble kept to be made again (as in an automatic play, whose assets are
    // fixed): the twin is made from it.
    struct FixedAssets {
        FixedAssets() { eng::FileUtils::getInstance().setAssetsFixed(true); }
        ~FixedAssets() { eng::FileUtils::getInstance().setAssetsFixed(false); }
    } fixed;
    m_layer->getPiecePool().clear();
    eng::RefPtr<MosaroSprite> kept = MosaroSprite::node({"element1", FLAG_BASIC | FLAG_BUBBLE}, 0, 5, 4, ROWCOL_NONE);
    ASSERT_NE(kept->getBubbleSprite(), nullptr);
    const MosaroSprite* keptPiece = kept.get();
    m_layer->getPiecePool().give(kept.get());
    ASSERT_EQ(m_layer->getPiecePool().size(), 1u);
    kept = nullptr;
    step();
    eng::RefPtr<MosaroSprite> fish = at(3, 0);
    fish->setValue(2);
    fish->setIsNeedRemove(true);
    step(2);
    ASSERT_EQ(m_layer->pendingCollect["element1"].size(), 2u);
    EXPECT_EQ(m_layer->pendingCollect["element1"][0].get(), fish.get());
    MosaroSprite* twin = m_layer->pendingCollect["element1"][1].get();
    EXPECT_EQ(twin->getParent(), m_layer->effectNode.get());
    EXPECT_FALSE(twin->isVisible());
    // A plain fish of the type in the fish's cell, whether made anew or made again.
    EXPECT_EQ(twin->getType(), "element1");
    EXPECT_EQ(twin->getAttributes(), FLAG_BASIC);
    EXPECT_EQ(twin->getRow(), 3);
    EXPECT_EQ(twin->getColumn(), 0);
    EXPECT_EQ(twin->getValue(), 1);
    EXPECT_EQ(twin->getBubbleSprite(), nullptr);
    EXPECT_EQ(twin, keptPiece);
    EXPECT_EQ(fish->getValue(), 1);
    EXPECT_TRUE(m_layer->busy);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_layer->collected["element1"], 2);
    EXPECT_EQ(m_layer->score, 2 * 30);
    EXPECT_TRUE(m_layer->pendingCollect.empty());
    EXPECT_EQ(fish->getParent(), nullptr);
}

TEST_F(RemovalTest, SpecialInsideABubbleDoesNotFire) {
    ASSERT_TRUE(start(67));
    MosaroSprite* special = place(0, 0, "compose2", FLAG_BUBBLE);
    tap(0, 0);
    EXPECT_FALSE(special->getIsNeedRemove());
    EXPECT_EQ(played("sound/item_class.mp3"), 0);
    MosaroSprite* open = place(0, 1, "compose2");
    tap(0, 1);
    EXPECT_TRUE(open->getIsNeedRemove());
    EXPECT_EQ(played("sound/item_class.mp3"), 1);
}

} // namespace

namespace {

TEST_F(RemovalTest, JellyUnderARemovedFishBreaksAndCounts) {
    // Level 79 is level 67 with jelly under (3,0), the first fish of the line.
    ASSERT_TRUE(start(79));
    eng::RefPtr<JellySprite> jelly = m_layer->jellies[m_layer->cellIndex(3, 0)];
    ASSERT_TRUE(jelly);
    drag(4, 2, 0, 40);
    step(12);
    EXPECT_EQ(m_layer->jellies[m_layer->cellIndex(3, 0)], nullptr);
    EXPECT_EQ(jelly->getParent(), nullptr);
    EXPECT_EQ(m_layer->collected["jelly"], 1);
    EXPECT_EQ(m_layer->score, 10); // the fish still leaving
}

TEST_F(RemovalTest, DeletedPiecesLeaveEveryListUncounted) {
    ASSERT_TRUE(start(67));
    eng::RefPtr<MosaroSprite> bomb = place(0, 0, "bombelement2", 0, 0);
    m_layer->bombs.push_back(bomb);
    m_layer->explodedBombs.push_back(bomb);
    m_layer->delMosaroSprite(bomb.get());
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_TRUE(m_layer->bombs.empty());
    EXPECT_TRUE(m_layer->explodedBombs.empty());
    EXPECT_EQ(bomb->getParent(), nullptr);
    EXPECT_EQ(m_layer->score, 0);
    EXPECT_TRUE(m_layer->collected.empty());
}

} // namespace
