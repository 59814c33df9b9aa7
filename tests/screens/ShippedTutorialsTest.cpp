// Every scripted tutorial played through on its shipped level, the way a player does it on a
// first play: touches through the engine's touch dispatch, time through the director. Each
// swap step's swap must line up fish (a move is spent), each tap step's cell must hold the
// special the steps before made, each item lesson's board point must be accepted, and the
// tutorial must run to its last step.
#include "TutorialTestSupport.h"

#include "BoardNode.h"
#include "MosaroSprite.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GuideStep.h"
#include "scene/IntroLayer.h"

#include "scene/Scene.h"

namespace {

using tutorialtest::findByName;
using tutorialtest::worldCentre;

class ShippedTutorialsTest : public tutorialtest::TutorialScreenTest {
protected:
    void SetUp() override {
        TutorialScreenTest::SetUp();
        // Only the bundled assets: the shipped maps and tables, no fixture levels.
        eng::FileUtils::getInstance().setSearchPaths({std::string(ZELVO_TEST_BINARY_DIR) + "/assets"});
        ParamInfoLoader::getInstance().init();
        GuideInfoLoader::getInstance().init();
        g_nLevel = 1;
    }
    void TearDown() override {
        m_layer = nullptr;
        TutorialScreenTest::TearDown();
    }

    GameLayer* start(int level) {
        eng::Scene* scene = GameLayer::scene(level, false);
        if (!scene)
            return nullptr;
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        eng::Director::getInstance()->runWithScene(scene);
        step();
        return m_layer;
    }
    IntroLayer* waitForOverlay() {
        for (int i = 0; i < 20 * 60 && !m_layer->introLayer; ++i)
            step();
        waitUntilTouchable();
        return m_layer->introLayer.get();
    }
    void waitUntilTouchable() {
        for (int i = 0; i < 240 && (m_layer->busy || m_layer->idleTime < 0.25f); ++i)
            step();
    }
    eng::Vec2 cellWorld(const GRID& cell) const {
        return m_layer->boardNode->convertToWorldSpace(m_layer->cellPosition(cell.row, cell.column));
    }
    void tapAt(const eng::Vec2& at) {
        waitUntilTouchable();
        tutorialtest::touchAt(at);
        step();
    }
    void drag(const GRID& from, const GRID& to) {
        waitUntilTouchable();
        const eng::Vec2 start = cellWorld(from);
        const eng::Vec2 end = start + eng::Vec2((to.column - from.column) * 40.0f, (from.row - to.row) * 40.0f);
        eng::TouchDispatcher::getInstance()->touchBegan(1, start);
        eng::TouchDispatcher::getInstance()->touchMoved(1, end);
        eng::TouchDispatcher::getInstance()->touchEnded(1, end);
        step();
    }

    GameLayer* m_layer = nullptr;
};

TEST_F(ShippedTutorialsTest, EveryScriptedTutorialRunsToItsLastStep) {
    const int levels[] = {1, 2, 8, 17, 20, 26, 30, 32, 38, 42, 51, 53, 55, 61, 71, 83};
    for (int level : levels) {
        SCOPED_TRACE(level);
        eng::Director::getInstance()->reset();
        m_layer = nullptr;
        srand48(20261223 + level);
        ASSERT_NE(start(level), nullptr);
        ASSERT_TRUE(m_layer->guideActive);
        const int steps = m_layer->guideMoves;
        ASSERT_GT(steps, 0);
        for (int stepNo = 1; stepNo <= steps; ++stepNo) {
            SCOPED_TRACE(stepNo);
            IntroLayer* overlay = waitForOverlay();
            ASSERT_NE(overlay, nullptr);
            ASSERT_EQ(m_layer->guideStep, stepNo);
            const GUIDESTEP* script = findGuideStep(level, stepNo);
            ASSERT_NE(script, nullptr);
            switch (script->kind) {
            case GuideKind::Continue: {
                eng::Node* button = findByName(overlay, "continue");
                ASSERT_NE(button, nullptr);
                tutorialtest::touchAt(worldCentre(button));
                step();
                break;
            }
            case GuideKind::Swap: {
                const int moves = m_layer->restMove;
                drag(script->a, script->b);
                EXPECT_EQ(m_layer->restMove, moves - 1) << "the swap lines up fish";
                break;
            }
            case GuideKind::Tap: {
                MosaroSprite* piece = m_layer->pieceAt(script->a.row, script->a.column);
                ASSERT_NE(piece, nullptr);
                EXPECT_TRUE(piece->isPropType()) << "the cell holds " << piece->getType();
                tapAt(cellWorld(script->a));
                break;
            }
            case GuideKind::TwoStep:
                tapAt(m_layer->get2StepGuidePos());  // the item slot
                ASSERT_EQ(overlay->getState(), 2);
                tapAt(m_layer->get2StepGuidePos());  // the board point
                break;
            }
            EXPECT_EQ(m_layer->guideStep, stepNo + 1);
            if (m_layer->guideStep != stepNo + 1)
                break;
        }
        EXPECT_FALSE(m_layer->guideActive);
    }
}

} // namespace
