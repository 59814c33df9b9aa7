// The game layer in a running scene, driven by the director's clock and the engine's touch
// dispatch: the layer's set-up, the busy rule, the idle timer, the touch gate, the end
// thresholds of gameState and the in-place restart.
#include "BoardTestSupport.h"

#include "BoardNode.h"
#include "MosaroMap.h"
#include "MosaroSprite.h"
#include "platform/AudioHelper.h"
#include "support/LevelStart.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/RefPtr.h"
#include "input/TouchDispatcher.h"
#include "platform/FileUtils.h"
#include "scene/Scale9Sprite.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

using boardtest::BoardTest;

namespace {

constexpr float FRAME = 1.0f / 60;

// Counts the touches a handler after the game layer still sees.
struct TouchProbe : eng::TouchDelegate {
    int began = 0;
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
};

class FrameLoopTest : public BoardTest {
protected:
    GameLayer* start(int level) {
        eng::Scene* scene = GameLayer::scene(level, false);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        eng::Director::getInstance()->runWithScene(scene);
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        EXPECT_NE(m_layer, nullptr);
        return m_layer;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng::Director::getInstance()->step(FRAME);
            m_time += FRAME;
        }
    }
    // Steps until the level's target announcement, which takes every touch, has gone.
    void waitForTargets() {
        const int frames = testsupport::waitForLevelTargets(m_layer, FRAME);
        EXPECT_GE(frames, 0) << "the target announcement never left";
        m_time += std::max(frames, 0) * FRAME;
    }
    // A touch down and up on a cell; true when the layer let it select the cell's piece.
    bool tap(int row, int column) {
        const eng::Vec2 at = m_layer->boardNode->convertToWorldSpace(m_layer->cellPosition(row, column));
        eng::TouchDispatcher::getInstance()->touchBegan(1, at);
        eng::TouchDispatcher::getInstance()->touchEnded(1, at);
        return m_layer->touchActive && m_layer->selected.get() == m_layer->pieceAt(row, column);
    }
    // Makes a piece move for a while the way every flight does: unstable until it lands.
    void moveFor(MosaroSprite* piece, float seconds) {
        piece->setUnStableFlag(true);
        piece->runAction(eng::Sequence::create(
            {eng::MoveBy::create(seconds, eng::Vec2(0, 0)), eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
    }
    // Fills every target of the level.
    void finishTargets() {
        for (const auto& target : m_layer->getMosaroMap()->targets) m_layer->collected[target.first] = target.second;
    }
    // Steps until gameState changes (at most `seconds`); the time it took, or -1.
    float timeUntilStateChanges(float seconds) {
        const int before = m_layer->gameState;
        const double t0 = m_time;
        while (m_time - t0 < seconds) {
            step();
            if (m_layer->gameState != before) return float(m_time - t0);
        }
        return -1;
    }

    GameLayer* m_layer = nullptr;
    double m_time = 0;
};

TEST_F(FrameLoopTest, LayerSetsUpItsBoardNodesAndMusic) {
    GameLayer* layer = start(3);
    ASSERT_TRUE(layer);
    EXPECT_EQ(played("stopBackgroundMusic", ""), 1);
    EXPECT_EQ(played("playBackgroundMusic", "sound/music_ingame.mp3"), 1);
    EXPECT_EQ(layer->getLevelID(), 3);
    // The moves come from the level's row of the parameter table.
    const int moves = ParamInfoLoader::getInstance().getParamInfoConfig(3).moves;
    ASSERT_GT(moves, 0);
    EXPECT_EQ(layer->getRestMove(), moves);
    EXPECT_EQ(layer->gameState, 0);
    EXPECT_EQ(layer->guideStep, 1);
    EXPECT_EQ(g_nLevel, 3);

    BoardNode* board = layer->boardNode.get();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getParent(), layer);
    EXPECT_EQ(board->getZOrder(), 2);
    EXPECT_EQ(board->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(board->getPosition(), eng::Vec2(320, 480));
    EXPECT_FLOAT_EQ(board->getScale(), 0.6f);

    ASSERT_TRUE(layer->effectNode);
    EXPECT_EQ(layer->effectNode->getZOrder(), 3);
    EXPECT_EQ(layer->effectNode->getPosition(), board->getPosition());
    EXPECT_EQ(layer->effectNode->getContentSize(), board->getContentSize());
    EXPECT_FLOAT_EQ(layer->effectNode->getScale(), 0.6f);
    // The same point lies at the same place on screen in both nodes.
    EXPECT_EQ(layer->effectNode->convertToWorldSpace(eng::Vec2(64, 64)), board->convertToWorldSpace(eng::Vec2(64, 64)));
    ASSERT_TRUE(layer->itemEffectNode);
    EXPECT_EQ(layer->itemEffectNode->getPosition(), eng::Vec2(320, 480 - 8 * 128 * 0.5f * 0.6f - 60));

    ASSERT_TRUE(layer->hintMarker);
    EXPECT_EQ(layer->hintMarker->getParent(), board);
    EXPECT_EQ(layer->hintMarker->getZOrder(), 2);
    EXPECT_FALSE(layer->hintMarker->isVisible());
    EXPECT_EQ(layer->hintMarker->getContentSize(), eng::Size(128, 128));
    EXPECT_EQ(layer->hintMarker->getNumberOfRunningActions(), 1u);
    step(30);  // the pulse: up to 1.1 in 0.5 s
    EXPECT_NEAR(layer->hintMarker->getScale(), 1.1f, 0.01f);
}

TEST_F(FrameLoopTest, PlusFiveStartsWithFiveMoreMoves) {
    eng::RefPtr<GameLayer> plain = GameLayer::create(4, false);
    eng::RefPtr<GameLayer> bought = GameLayer::create(4, true);
    ASSERT_TRUE(plain && bought);
    const int moves = ParamInfoLoader::getInstance().getParamInfoConfig(4).moves;
    ASSERT_GT(moves, 0);
    EXPECT_EQ(plain->restMove, moves);
    EXPECT_EQ(bought->restMove, moves + 5);
    EXPECT_EQ(bought->initialMoves, moves + 5);
}

TEST_F(FrameLoopTest, BossLevelsAreTheFourFixedLevels) {
    eng::RefPtr<GameLayer> layer = GameLayer::create(3, false);
    ASSERT_TRUE(layer);
    for (int level : {1, 29, 30, 31, 50, 70, 90, 100}) {
        layer->levelId = level;
        EXPECT_EQ(layer->isBossLevel(), level == 30 || level == 50 || level == 70 || level == 90) << level;
    }
}

TEST_F(FrameLoopTest, TouchesWaitWhileAPieceMovesAndForTwoTenthsAfter) {
    ASSERT_TRUE(start(3));
    TouchProbe probe;
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(&probe, 2, false);

    waitForTargets();
    step(30);
    EXPECT_TRUE(tap(2, 3));
    EXPECT_EQ(probe.began, 1);  // the layer claims the touch but does not swallow it

    moveFor(m_layer->pieceAt(5, 5), 0.3f);
    const double moveStart = m_time;
    step();
    EXPECT_TRUE(m_layer->busy);
    EXPECT_FALSE(tap(4, 1));
    EXPECT_FALSE(m_layer->touchActive);
    EXPECT_EQ(m_layer->selected.get(), m_layer->pieceAt(2, 3));  // a refused touch changes nothing
    EXPECT_EQ(probe.began, 2);

    // Refused while the piece moves (0.3 s) and for 0.2 s of stillness after.
    double accepted = -1;
    while (m_time - moveStart < 1.0) {
        step();
        if (tap(4, 1)) {
            accepted = m_time - moveStart;
            break;
        }
    }
    EXPECT_NEAR(accepted, 0.5, 2.5 * FRAME);
    EXPECT_EQ(m_layer->selected.get(), m_layer->pieceAt(4, 1));
    eng::TouchDispatcher::getInstance()->removeDelegate(&probe);
}

TEST_F(FrameLoopTest, TouchesOutsideTheBoardSelectNothing) {
    ASSERT_TRUE(start(3));
    waitForTargets();
    step(30);
    const eng::Vec2 corner = m_layer->boardNode->convertToWorldSpace(eng::Vec2(0, 0));
    for (const eng::Vec2& at : {corner + eng::Vec2(-5, 10), corner + eng::Vec2(10, -5),
                                 m_layer->boardNode->convertToWorldSpace(eng::Vec2(8 * 128 + 5, 100))}) {
        eng::TouchDispatcher::getInstance()->touchBegan(1, at);
        eng::TouchDispatcher::getInstance()->touchEnded(1, at);
        EXPECT_TRUE(m_layer->touchActive);
        EXPECT_EQ(m_layer->selected, nullptr);
    }
    // A blank corner cell of level 3 holds no piece to select.
    ASSERT_TRUE(tap(1, 1));
    tap(0, 0);
    EXPECT_TRUE(m_layer->touchActive);
    EXPECT_EQ(m_layer->selected, nullptr);
}

TEST_F(FrameLoopTest, IdleTimerRestartsOnEveryBusyFrame) {
    ASSERT_TRUE(start(3));
    step(60);
    EXPECT_NEAR(m_layer->idleTime, 1.0f, 2 * FRAME);
    EXPECT_NEAR(m_layer->levelTime, 1.0f, 2 * FRAME);

    m_layer->hintReady = true;
    m_layer->hintMarker->setVisible(true);
    moveFor(m_layer->pieceAt(1, 1), 0.25f);
    for (int i = 0; i < 10; ++i) {
        step();
        EXPECT_EQ(m_layer->idleTime, 0.0f);
        EXPECT_TRUE(m_layer->busy);
    }
    EXPECT_FALSE(m_layer->hintReady);
    EXPECT_FALSE(m_layer->hintMarker->isVisible());
    EXPECT_FALSE(m_layer->touchActive);
    EXPECT_NEAR(m_layer->levelTime, 1.0f + 10 * FRAME, 2 * FRAME);  // the level clock runs on

    step(30);  // the piece lands 0.25 s after it started; the timer counts from there
    EXPECT_FALSE(m_layer->busy);
    EXPECT_NEAR(m_layer->idleTime, 40 * FRAME - 0.25f, 1.5f * FRAME);

    // A piece marked for removal keeps the board busy too, for the frame that handles it.
    eng::RefPtr<MosaroSprite> marked = m_layer->pieceAt(2, 2);
    marked->setIsNeedRemove(true);
    step();
    EXPECT_EQ(m_layer->idleTime, 0.0f);
    EXPECT_FALSE(marked->getIsNeedRemove());
}

TEST_F(FrameLoopTest, PiecesStillFlyingForCollectionKeepTheBoardBusy) {
    ASSERT_TRUE(start(3));
    step(10);
    eng::RefPtr<MosaroSprite> flying = m_layer->pieceAt(3, 3);
    m_layer->pendingCollect["element0"].push_back(flying);
    moveFor(flying.get(), 0.2f);
    step();
    EXPECT_FALSE(m_layer->isCollect2Enable());
    EXPECT_EQ(m_layer->idleTime, 0.0f);
    // Collected in the first frame after they all landed, not before.
    while (flying->getUnStableFlag()) {
        EXPECT_FALSE(m_layer->pendingCollect.empty());
        step();
    }
    step();
    EXPECT_TRUE(m_layer->pendingCollect.empty());
    // The collected piece flies to the display and leaves the board.
    step(90);
    EXPECT_EQ(flying->getParent(), nullptr);
}

TEST_F(FrameLoopTest, EndThresholdsMoveTheGameState) {
    struct Case {
        int restMove;
        bool finished;
        int state;       // the state entered
        float after;     // seconds of stillness it takes
        bool won;
        int targetSound; // "achieve_target" plays
    };
    const Case cases[] = {
        {0, false, GameLayer::STATE_ENDING, 0.2f, false, 0},
        {0, true, GameLayer::STATE_ENDING, 0.2f, true, 1},
        {4, true, GameLayer::STATE_BONUS, 0.5f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.restMove << " moves, finished " << c.finished);
        ASSERT_TRUE(start(3));
        m_audio->clearCalls();
        m_layer->restMove = c.restMove;
        if (c.finished) finishTargets();
        const float took = timeUntilStateChanges(3.0f);
        EXPECT_NEAR(took, c.after, 1.5f * FRAME);
        EXPECT_EQ(m_layer->gameState, c.state);
        EXPECT_EQ(m_layer->won, c.won);
        EXPECT_EQ(played("playEffect", "sound/achieve_target.mp3"), c.targetSound);
        if (c.state == GameLayer::STATE_ENDING) {
            // The next frame ends the level, and the frame loop stops there.
            step();
            EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
            const float levelTime = m_layer->levelTime;
            step(30);
            EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
            EXPECT_EQ(m_layer->levelTime, levelTime);
        } else {
            EXPECT_TRUE(m_layer->levelCompleteShown);
            EXPECT_LT(m_layer->idleTime, FRAME);  // restarted by the banner
            // The banner holds the bonus phase for 2 s; the state stays until moves run out.
            step(100);
            EXPECT_TRUE(m_layer->levelCompleteShown);
            step(30);
            EXPECT_FALSE(m_layer->levelCompleteShown);
            EXPECT_EQ(m_layer->gameState, GameLayer::STATE_BONUS);
            EXPECT_EQ(played("playEffect", "sound/achieve_target.mp3"), 1);
            // The conversion has spent the moves on row specials; they show after 1.25 s,
            // are fired, and the level ends once the board is still again.
            EXPECT_EQ(m_layer->restMove, 0);
            EXPECT_GT(timeUntilStateChanges(10.0f), 1.25f);
            EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDING);
            EXPECT_TRUE(m_layer->won);
            EXPECT_EQ(played("playEffect", "sound/achieve_target.mp3"), 2);  // and once more at the end
        }
        eng::Director::getInstance()->reset();
        m_time = 0;
    }
}

TEST_F(FrameLoopTest, UnfinishedLevelWithMovesLeftKeepsPlaying) {
    ASSERT_TRUE(start(3));
    m_layer->restMove = 4;
    EXPECT_LT(timeUntilStateChanges(3.0f), 0.0f);
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_PLAYING);
    // One target short of the level's count is not finished.
    finishTargets();
    m_layer->collected["element0"] -= 1;
    EXPECT_LT(timeUntilStateChanges(1.0f), 0.0f);
    m_layer->collected["element0"] += 1;
    EXPECT_NEAR(timeUntilStateChanges(1.0f), FRAME, 1.5f * FRAME);  // idle for long already
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_BONUS);
}

TEST_F(FrameLoopTest, ZergAtADoorEndsTheLevelAtTheNextStillFrame) {
    ASSERT_TRUE(start(3));
    step(5);
    m_layer->zergAtDoor = true;
    step();
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDING);
    EXPECT_FALSE(m_layer->won);
    step();
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);
}

TEST_F(FrameLoopTest, ResetGivesAFreshBoardWithTheStartingMoves) {
    ASSERT_TRUE(start(3));
    step(20);
    // Play the level out by hand: moves spent, pieces gone, counts and flags raised.
    std::vector<eng::RefPtr<MosaroSprite>> before(m_layer->pieces.begin(), m_layer->pieces.end());
    m_layer->restMove = 0;
    m_layer->score = 1234;
    m_layer->collected["element0"] = 30;
    m_layer->composeCount = 3;
    m_layer->bombZeroCount = 2;
    m_layer->won = true;
    m_layer->guideStep = 4;
    m_layer->bombsPending = m_layer->zergsPending = true;
    m_layer->composeType = "compose1";
    m_layer->bombs.push_back(before[9]);
    m_layer->explodedBombs.push_back(before[9]);
    m_layer->pieces[10]->removeFromParent();
    m_layer->pieces[10] = nullptr;
    step(30);
    ASSERT_EQ(m_layer->gameState, GameLayer::STATE_ENDED);

    m_layer->resetGameLayerInfo();
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_PLAYING);
    const int moves = ParamInfoLoader::getInstance().getParamInfoConfig(3).moves;
    EXPECT_EQ(m_layer->restMove, moves);
    EXPECT_EQ(m_layer->initialMoves, moves);
    EXPECT_EQ(m_layer->score, 0);
    EXPECT_TRUE(m_layer->collected.empty());
    EXPECT_EQ(m_layer->composeCount, 0);
    EXPECT_EQ(m_layer->bombZeroCount, 0);
    EXPECT_FALSE(m_layer->won);
    EXPECT_FALSE(m_layer->bombsPending);
    EXPECT_FALSE(m_layer->zergsPending);
    EXPECT_EQ(m_layer->guideStep, 1);
    EXPECT_TRUE(m_layer->composeType.empty());
    EXPECT_TRUE(m_layer->bombs.empty());
    EXPECT_TRUE(m_layer->explodedBombs.empty());
    EXPECT_EQ(m_layer->idleTime, 0.0f);
    EXPECT_EQ(m_layer->levelTime, 0.0f);

    int onBoard = 0;
    for (const auto& child : m_layer->boardNode->getChildren()) onBoard += dynamic_cast<MosaroSprite*>(child.get()) != nullptr;
    EXPECT_EQ(onBoard, 60);
    for (int i = 0; i < 64; ++i) {
        const bool blank = m_layer->maze[i] == 1;
        EXPECT_EQ(m_layer->pieces[i] == nullptr, blank) << i;
        if (before[i]) {
            EXPECT_NE(m_layer->pieces[i], before[i]) << i;
            EXPECT_EQ(before[i]->getParent(), nullptr) << i;
        }
    }
    // And the level plays again.
    EXPECT_LT(timeUntilStateChanges(1.0f), 0.0f) << "a fresh level has its moves";
    EXPECT_EQ(m_layer->gameState, GameLayer::STATE_PLAYING);
    step(10);
    EXPECT_GT(m_layer->idleTime, 0.0f);
}

// A reset keeps the old pieces that nothing else holds on the board node and makes them
// again in place; the new board must be the one a new layer draws from the same random
// state, with exactly one fresh piece object per cell and nothing left over.
TEST_F(FrameLoopTest, ResetDrawsTheBoardANewLayerDrawsWithOneFreshPiecePerCell) {
    auto cellTypes = [this] {
        std::vector<std::string> types;
        for (const auto& piece : m_layer->pieces) types.push_back(piece ? piece->getType() : std::string("-"));
        return types;
    };
    // As in an automatic play: pieces are made again only from files that cannot change.
    eng::FileUtils::getInstance().setAssetsFixed(true);
    struct Unfix {
        ~Unfix() { eng::FileUtils::getInstance().setAssetsFixed(false); }
    } unfix;
    srand48(11);
    ASSERT_TRUE(start(3));
    const std::vector<std::string> drawnByNewLayer = cellTypes();
    // Play a while, so the old board holds moved, removed and refilled pieces; a few are
    // left mid-flight and mid-shrink, and one is held from outside.
    step(200);
    m_layer->pieces[20]->setUnStableFlag(true);
    m_layer->pieces[20]->runAction(eng::MoveBy::create(5.0f, eng::Vec2(30, 0)));
    m_layer->pieces[21]->setScale(0.2f);
    m_layer->pieces[21]->setVisible(false);
    const eng::RefPtr<MosaroSprite> heldOutside = m_layer->pieces[22];

    for (int reset = 0; reset < 2; ++reset) {
        srand48(11);
        m_layer->resetGameLayerInfo();
        EXPECT_EQ(cellTypes(), drawnByNewLayer) << "reset " << reset;
        EXPECT_NE(m_layer->pieces[22], heldOutside) << "a piece held elsewhere is not made again in place";

        int onBoard = 0;
        for (const auto& child : m_layer->boardNode->getChildren()) {
            auto* piece = dynamic_cast<MosaroSprite*>(child.get());
            if (!piece) continue;
            ++onBoard;
            const int row = piece->getRow(), column = piece->getColumn();
            ASSERT_TRUE(m_layer->isInBoard(row, column));
            EXPECT_EQ(m_layer->pieces[m_layer->cellIndex(row, column)].get(), piece) << row << "," << column;
            EXPECT_EQ(piece->getPosition(), m_layer->cellPosition(row, column));
            EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
            EXPECT_FALSE(piece->getUnStableFlag());
            EXPECT_FALSE(piece->getIsNeedRemove());
            EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
            EXPECT_TRUE(piece->isVisible());
            EXPECT_EQ(piece->getZOrder(), 1);
        }
        EXPECT_EQ(onBoard, static_cast<int>(std::count_if(m_layer->pieces.begin(), m_layer->pieces.end(),
                                                           [](const auto& piece) { return piece != nullptr; })));
        EXPECT_EQ(m_layer->effectNode->getChildrenCount(), 0u);
        step(120);
    }
}

TEST_F(FrameLoopTest, TimeJumpLandsAMovingPieceBeforeTheNextFrame) {
    ASSERT_TRUE(start(3));
    step(15);
    eng::Director::getInstance()->setTimeJump(true);
    moveFor(m_layer->pieceAt(6, 2), 3.0f);
    step();
    EXPECT_TRUE(m_layer->busy);  // the frame that saw it move
    EXPECT_FALSE(m_layer->pieceAt(6, 2)->getUnStableFlag());
    step();
    EXPECT_FALSE(m_layer->busy);
    EXPECT_FLOAT_EQ(m_layer->idleTime, FRAME);
    eng::Director::getInstance()->setTimeJump(false);
}

TEST_F(FrameLoopTest, LevelCompleteBannerShowsOnceForThreeSeconds) {
    ASSERT_TRUE(start(3));
    auto banners = [this] {
        int n = 0;
        for (const auto& child : m_layer->getChildren()) n += child->getZOrder() == 5;
        return n;
    };
    m_layer->restMove = 6;
    finishTargets();
    EXPECT_EQ(banners(), 0);
    ASSERT_GT(timeUntilStateChanges(1.0f), 0.0f);
    ASSERT_EQ(m_layer->gameState, GameLayer::STATE_BONUS);
    EXPECT_EQ(banners(), 1);
    step(170);
    EXPECT_EQ(banners(), 1);
    step(15);  // 3 s after it appeared
    EXPECT_EQ(banners(), 0);
    step(60);
    EXPECT_EQ(banners(), 0);  // shown once only
}

TEST_F(FrameLoopTest, BoardLayoutsOfTheLevelAllLoad) {
    for (const char* layout : {"newccb/ui/GameBG.ccbi", "newccb/ui/levelcomplete.ccbi", "newccb/ui/NoPossMove.ccbi",
                               "newccb/ui/5movesleft.ccbi", "newccb/element/Boom.ccbi"}) {
        eng::RefPtr<eng::Node> node = GameUtil::loadCCBNode(layout);
        EXPECT_TRUE(node) << layout;
    }
    EXPECT_FALSE(m_log.contains("Assert failed")) << m_log.lines().front();
    EXPECT_EQ(GameUtil::loadCCBNode("newccb/ui/no_such_layout.ccbi"), nullptr);
    EXPECT_TRUE(m_log.contains("LAYOUT:"));
}

} // namespace
