// The tutorial in a running game layer, driven through the engine's touch dispatch and the
// director's clock: when a level shows it, the touch rules of swap, tap, continue and
// item-lesson steps, the text box sizing and the darkness with its holes. The tables of the
// tests (parameters, texts) are written encrypted into a throw-away asset folder; levels 30,
// 32, 98 and 99 are small fixture boards (tests/fixtures/screens).
#include "TutorialTestSupport.h"

#include "BoardNode.h"
#include "BossSprite.h"
#include "MosaroSprite.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "scene/GuideSpriteNode.h"
#include "scene/IntroLayer.h"
#include "scene/ItemLayer.h"
#include "scene/ItemNode.h"
#include "scene/MatchNoteLayer.h"
#include "scene/PausePopLayer.h"
#include "scene/TargetLayer.h"

#include "base/RefPtr.h"
#include "render/HeadlessRenderer.h"
#include "scene/LabelBMFont.h"
#include "scene/RenderTexture.h"
#include "scene/Scale9Sprite.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using tutorialtest::findByName;
using tutorialtest::worldCentre;

namespace {

// Runs real levels with the tutorial on and plays them by touch, checking which touches a step
// lets through and what its overlay draws. SetUp() writes small tables and loads them, start()
// runs a level from a chosen step, and waitForOverlay() advances frames until that step's overlay
// is open. Taps and drags are then sent to world points worked out from the board or from the
// nodes themselves. The tests share m_layer, which points into the running scene and must be
// cleared whenever the director is reset.
std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += (i ? "\\n" : "") + std::string("line ") + std::to_string(i + 1);
    return text;
}

// Owns the throw-away tables and the helpers that turn cells and nodes into touches. A helper that
// uses the board needs a successful start() before it.
class TutorialOverlayTest : public tutorialtest::TutorialScreenTest {
  protected:
    void SetUp() override {
        TutorialScreenTest::SetUp();
        // level, moves, guide steps, targets (element1 x 15), star scores.
        std::ostringstream params;
        params << "parameters\n#PARAMINFO,,,,,,,,,,,,,,,,,,\ncaptions\n";
        // Each pair is a level and its number of tutorial steps; the other columns are the same
        // for all. The pair {1, 5} becomes a row with level 1, 20 moves and 5 steps. Level 98 has
        // a step but no layout, and level 99 has steps outside the script.
        for (const auto& [level, steps] :
             std::vector<std::pair<int, int>>{{1, 5},  {2, 4},  {8, 4},  {20, 2}, {30, 3}, {32, 2},
                                              {42, 2}, {53, 1}, {55, 4}, {98, 1}, {99, 3}})
            params << level << ",20," << steps << ",0,15,0,0,0,0,0,0,0,0,0,0,600,1200,1800,2700\n";
        writeTable("decode/paramInfo.ab", params.str());
        std::ostringstream texts;
        texts << "#GUIDEINFO,\nkey,description\n";
        // The key is level and step, as in "1_3", which is also the name an overlay reports for
        // itself.
        for (int step = 1; step <= 5; ++step)
            texts << "1_" << step << ",Step " << step << " of the first level.\n";
        for (int step = 1; step <= 3; ++step)
            texts << "30_" << step << ",Boss step " << step << ".\n";
        for (int step = 1; step <= 4; ++step)
            texts << "2_" << step << ",Step " << step << " of level 2.\n8_" << step << ",Step " << step
                  << " of level 8.\n";
        texts << "32_1,This is the Bomb.\n32_2,Tap the Bomb*\\nthen tap the board.\n98_1,No layout.\n";
        // Twelve, eleven and one line are chosen for the text box test, to land above, inside and
        // below its height limits. The key 71_1 has no parameter row, since that test builds its
        // overlay directly.
        texts << "99_1," << lines(12) << "\n99_2," << lines(11) << "\n99_3,One line.\n71_1," << lines(12)
              << "\n";
        // Both tables have to be written before the init() calls below, which read them.
        writeTable("decode/guideInfo.ab", texts.str());
        ParamInfoLoader::getInstance().init();
        GuideInfoLoader::getInstance().init();
        g_nLevel = 1;
    }
    void TearDown() override {
        // Cleared before the base class tears down, because the layer belongs to the running scene
        // and the pointer would outlive it.
        m_layer = nullptr;
        // The loaders are singletons, so they are loaded again after this call; otherwise the rows
        // of this fixture would leak into later tests.
        TutorialScreenTest::TearDown();
        // The shipped tables again for whatever runs next.
        ParamInfoLoader::getInstance().init();
        GuideInfoLoader::getInstance().init();
    }

    // Returns null when the scene or its game layer cannot be had. The layer is expected to be the
    // scene's first child.
    GameLayer* start(int level, int firstStep = 1) {
        eng::Scene* scene = GameLayer::scene(level, false);
        EXPECT_NE(scene, nullptr);
        if (!scene)
            return nullptr;
        m_layer = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        // The step is set before the scene runs, so the tutorial opens straight at it and the
        // earlier steps need not be played.
        if (m_layer)
            m_layer->guideStep = firstStep;
        eng::Director::getInstance()->runWithScene(scene);
        step();
        return m_layer;
    }
    // Steps until the overlay of a step is open and the board takes touches again.
    IntroLayer* waitForOverlay(float seconds = 6.0f) {
        // Counts frames at 60 to the second, so the default of 6 s allows 360 steps. Null means
        // the overlay did not open in that time.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !m_layer->introLayer; ++i)
            step();
        if (!m_layer->introLayer)
            return nullptr;
        waitUntilTouchable();
        return m_layer->introLayer.get();
    }
    // Touches are meant for a board that is not busy and has rested for a quarter of a second. The
    // wait gives up silently after 120 frames, so a board that never settles shows up as a failed
    // check later.
    void waitUntilTouchable() {
        for (int i = 0; i < 120 && (m_layer->busy || m_layer->idleTime < 0.25f); ++i)
            step();
    }
    // Goes through the board node, so the point is right for any screen size and board position.
    eng::Vec2 cellWorld(int row, int column) const {
        return m_layer->boardNode->convertToWorldSpace(m_layer->cellPosition(row, column));
    }
    // A touch down and up at a world point; the piece the layer selected (or null).
    MosaroSprite* tapAt(const eng::Vec2& at) {
        waitUntilTouchable();
        eng::TouchDispatcher::getInstance()->touchBegan(1, at);
        // Read between touch down and touch up, because the end of the touch may change the
        // selection again.
        MosaroSprite* selected = m_layer->selected.get();
        eng::TouchDispatcher::getInstance()->touchEnded(1, at);
        step();
        return selected;
    }
    MosaroSprite* tapCell(int row, int column) { return tapAt(cellWorld(row, column)); }
    // A drag from a cell one cell up (-1, 0), down, left or right.
    void drag(int row, int column, int dr, int dc) {
        waitUntilTouchable();
        const eng::Vec2 from = cellWorld(row, column);
        // Rows count downwards while y grows upwards, hence the minus sign: dr = -1 moves the
        // finger 40 points up, and dc = 1 moves it 40 points to the right.
        const eng::Vec2 to = from + eng::Vec2(dc * 40.0f, -dr * 40.0f);
        eng::TouchDispatcher::getInstance()->touchBegan(1, from);
        eng::TouchDispatcher::getInstance()->touchMoved(1, to);
        eng::TouchDispatcher::getInstance()->touchEnded(1, to);
        step();
    }
    // A failed ASSERT leaves only this helper and not the test that called it, so callers check
    // afterwards that the overlay has closed.
    void pressContinue() {
        ASSERT_TRUE(m_layer->introLayer);
        eng::Node* button = findByName(m_layer->introLayer.get(), "continue");
        ASSERT_NE(button, nullptr);
        // The parent is checked too, because the button can be hidden through the node that holds
        // it.
        ASSERT_TRUE(button->isVisible() && button->getParent()->isVisible());
        tutorialtest::touchAt(worldCentre(button));
        step();
    }
    // A node's bounding box in world space.
    // A phone of 2:3 and one of 9:16 (640 points wide), and a tablet.
    static constexpr eng::Size DESIGNS[] = {{640, 960}, {640, 1136}, {768, 1024}};

    // A fresh director with a screen of that design size, all of it shown; its rectangle.
    static eng::Rect useDesign(const eng::Size& design) {
        eng::Director* director = eng::Director::getInstance();
        // The reset ends the running scene, so the caller has to drop m_layer and start a level
        // again.
        director->reset();
        director->setFrameSize(design);
        // Frame and design size are equal, so the scale is 1 without borders and the rectangle
        // returned is the whole screen.
        director->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::ShowAll);
        return eng::Rect(0, 0, design.width, design.height);
    }

    static eng::Rect worldBox(const eng::Node* node) {
        // A missing or detached node gives an empty rectangle, which then fails the caller's
        // checks on place or size.
        if (!node || !node->getParent())
            return eng::Rect();
        const eng::Rect box = node->getBoundingBox();
        const eng::Vec2 a = node->getParent()->convertToWorldSpace(box.origin);
        const eng::Vec2 b =
            node->getParent()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, box.size.height));
        // Two opposite corners are converted and put in order, so the size stays positive even
        // under a mirrored parent. This is exact as long as no ancestor is rotated.
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    // Looks among the layer's children and not at introLayer, so a test can tell that an overlay
    // has really left the stage and not merely been forgotten by the layer.
    bool overlayOnStage() const {
        for (const auto& child : m_layer->getChildren())
            if (dynamic_cast<IntroLayer*>(child.get()))
                return true;
        return false;
    }

    // Not owned; null while no level runs.
    GameLayer* m_layer = nullptr;
};

TEST_F(TutorialOverlayTest, AFirstPlayShowsTheStepAfterThreeSecondsAndAWonLevelShowsNone) {
    ASSERT_NE(start(1), nullptr);
    EXPECT_TRUE(m_layer->guideActive);
    // Just short of the three seconds. The wait after it allows only one second more, so an
    // overlay that came much later would fail as well.
    stepSeconds(2.9f);
    EXPECT_FALSE(overlayOnStage());
    IntroLayer* overlay = waitForOverlay(1.0f);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlayOnStage());
    EXPECT_EQ(overlay->getZOrder(), 1024);
    EXPECT_EQ(overlay->getGuideName(), "1_1");
    EXPECT_EQ(overlay->getGuideSprite()->getGuideInfoLabel()->getString(), "Step 1 of the first level.");

    eng::Director::getInstance()->reset();
    m_layer = nullptr;
    // A stored score makes the level count as won, so the next start has no tutorial. The first
    // scene is dropped beforehand so that the second one begins from nothing.
    ASSERT_TRUE(DBHandler::m_instance.updateScore(1, 5000));
    ASSERT_NE(start(1), nullptr);
    EXPECT_FALSE(m_layer->guideActive);
    stepSeconds(5.0f);
    EXPECT_FALSE(overlayOnStage());
}

TEST_F(TutorialOverlayTest, LevelOneStepOneTakesOnlyItsTwoCellsAndEndsAfterTheSwap) {
    ASSERT_NE(start(1), nullptr);
    ASSERT_NE(waitForOverlay(), nullptr);
    for (int row = 0; row < m_layer->rows; ++row) {
        for (int column = 0; column < m_layer->columns; ++column) {
            // The two cells of the swap, (0,2) and (1,2), one above the other.
            const bool stepCell = column == 2 && (row == 0 || row == 1);
            MosaroSprite* selected = tapCell(row, column);
            EXPECT_EQ(selected != nullptr, stepCell) << row << "," << column;
            if (stepCell) {
                // Being selected is not enough; it has to be the piece of the cell that was
                // touched.
                EXPECT_EQ(selected, m_layer->pieceAt(row, column));
            }
        }
    }
    // Touching the step's cells one at a time neither completes nor advances the step.
    EXPECT_EQ(m_layer->guideStep, 1);
    const int moves = m_layer->restMove;
    // A swap of a step cell with any other cell is refused.
    drag(1, 2, 0, 1);
    EXPECT_EQ(m_layer->restMove, moves);
    EXPECT_TRUE(m_layer->introLayer);
    // The swap the step asks for: (1,2) up into (0,2).
    eng::RefPtr<MosaroSprite> lower(m_layer->pieceAt(1, 2));
    drag(1, 2, -1, 0);
    // The piece was held by a RefPtr through the swap, so the comparison stays valid whatever the
    // board did with it.
    EXPECT_EQ(m_layer->pieceAt(0, 2), lower.get());
    EXPECT_EQ(m_layer->restMove, moves - 1);
    EXPECT_FALSE(m_layer->introLayer);
    EXPECT_FALSE(overlayOnStage());
    EXPECT_EQ(m_layer->guideStep, 2);
    // Level 1 has five steps, so the tutorial goes on although this overlay is gone.
    EXPECT_TRUE(m_layer->guideActive);
}

TEST_F(TutorialOverlayTest, LevelOneStepFourTakesOnlyATouchOnItsCellAndThenSelectsIt) {
    ASSERT_NE(start(1, 4), nullptr);
    ASSERT_NE(waitForOverlay(), nullptr);
    // Two corners and three direct neighbours of the wanted cell (3,4), so a touch area only one
    // cell too large would be noticed.
    for (const GRID& cell : {GRID(0, 0), GRID(3, 3), GRID(4, 4), GRID(2, 4), GRID(6, 6)}) {
        EXPECT_EQ(tapCell(cell.row, cell.column), nullptr) << cell.row << "," << cell.column;
        EXPECT_TRUE(m_layer->introLayer);
    }
    EXPECT_EQ(m_layer->guideStep, 4);
    MosaroSprite* target = m_layer->pieceAt(3, 4);
    // The touch that ends the step is not swallowed: it also selects the piece, as in normal play.
    EXPECT_EQ(tapCell(3, 4), target);
    EXPECT_FALSE(m_layer->introLayer);
    EXPECT_EQ(m_layer->guideStep, 5);
}

TEST_F(TutorialOverlayTest, LevelThirtyStepsOneToThreeAreLeftOnlyByTheContinueButton) {
    ASSERT_NE(start(30), nullptr);
    ASSERT_TRUE(m_layer->getBossSprite());
    for (int stepNo = 1; stepNo <= 3; ++stepNo) {
        IntroLayer* overlay = waitForOverlay();
        ASSERT_NE(overlay, nullptr) << "step " << stepNo;
        EXPECT_TRUE(overlay->isTapContinue());
        // The text box hangs 300 points under the HUD element it points at (400 over the
        // boss), so its continue button covers some cells of the board: a tap there is the
        // button's. Every other cell takes nothing.
        const eng::Rect button = worldBox(findByName(overlay, "continue"));
        int tapped = 0;
        for (int row = 0; row < m_layer->rows; ++row) {
            for (int column = 0; column < m_layer->columns; ++column) {
                if (button.containsPoint(cellWorld(row, column)))
                    continue;
                EXPECT_EQ(tapCell(row, column), nullptr) << "step " << stepNo << " " << row << "," << column;
                EXPECT_EQ(m_layer->introLayer.get(), overlay);
                ++tapped;
            }
        }
        // The button may cover five cells at most. Without this limit a huge button would skip
        // every cell and the loop would pass without testing anything.
        EXPECT_GT(tapped, m_layer->rows * m_layer->columns - 6) << "step " << stepNo;
        EXPECT_EQ(m_layer->guideStep, stepNo);
        // Clears what the taps on the board may have played, so exactly one button sound belongs
        // to the continue button.
        m_audio->clearCalls();
        pressContinue();
        EXPECT_EQ(playVolumes("sound/button.mp3").size(), 1u);
        EXPECT_FALSE(m_layer->introLayer);
        EXPECT_EQ(m_layer->guideStep, stepNo + 1);
    }
    // Level 30 has three steps, so leaving the third ends the tutorial.
    EXPECT_FALSE(m_layer->guideActive);
    // Longer than the three seconds after which a further step would have appeared.
    stepSeconds(4.0f);
    EXPECT_FALSE(overlayOnStage());
    // With the tutorial over, the board takes touches again.
    EXPECT_NE(tapCell(3, 3), nullptr);
}

TEST_F(TutorialOverlayTest, HudAndBossStepsCutTheirHoleOverTheElementOnTheShippedLayouts) {
    // The shipped HUD, step layouts and maps (level 30: the fixture board with its boss).
    enum Element { CurrentSlot, Target, TargetLeft46, BossHp, Boss };
    // The step layouts place their holes in different ways, so each kind of element is tried: the
    // slot, two points of the target row, the boss bar and the boss itself.
    struct Case {
        int level, step;
        Element element;
    } cases[] = {{1, 2, CurrentSlot}, {1, 5, TargetLeft46}, {2, 2, CurrentSlot}, {2, 4, CurrentSlot},
                 {8, 2, CurrentSlot}, {30, 1, Boss},         {30, 2, Target},      {30, 3, BossHp}};
    for (const eng::Size& design : DESIGNS)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "_" + std::to_string(c.step) + " on " +
                     std::to_string(static_cast<int>(design.height)));
        // The size has to be set before the level starts, because the layers are laid out as they
        // are built.
        const eng::Rect screen = useDesign(design);
        m_layer = nullptr;
        ASSERT_NE(start(c.level, c.step), nullptr);
        IntroLayer* overlay = waitForOverlay();
        ASSERT_NE(overlay, nullptr);
        TargetLayer* hud = m_layer->targetLayer.get();
        ASSERT_NE(hud, nullptr);
        // Where the element is, from its own node.
        const eng::Node* element = nullptr;
        // The expected point comes from the element's own node and never from the overlay, so the
        // two can disagree when a layout is wrong.
        eng::Vec2 at;
        switch (c.element) {
        case CurrentSlot:
            element = hud->getCurrentElement2();
            at = worldCentre(element);
            break;
        case Target:
        case TargetLeft46:
            element = hud->getTargetContainer();
            // Both points lie in the target row's own space: 45 for the usual one, and 46 to the
            // left of it, which is -1, for level 1.
            at = element->convertToWorldSpace(eng::Vec2(c.element == Target ? 45 : -1, 0));
            break;
        case BossHp:
            element = hud->getBossTipNode();
            at = element->convertToWorldSpace(eng::Vec2(0, 0));
            break;
        case Boss:
            element = m_layer->getBossSprite();
            ASSERT_NE(element, nullptr);
            // A node's position is in its parent's space, so the parent does the conversion.
            at = element->getParent()->convertToWorldSpace(element->getPosition());
            break;
        }
        ASSERT_NE(element, nullptr);
        // Walks up to the scene, since a node that is visible itself is still not drawn under a
        // hidden ancestor.
        for (const eng::Node* n = element; n; n = n->getParent())
            EXPECT_TRUE(n->isVisible()) << "the element is on show";
        EXPECT_TRUE(screen.containsPoint(at)) << at.x << "," << at.y;
        // The hole (the main mask, drawn at its world place) is centred on it.
        ASSERT_NE(overlay->getMask(), nullptr);
        const eng::Rect hole = overlay->getMask()->getBoundingBox();
        EXPECT_NEAR(hole.getMidX(), at.x, 1.0f);
        EXPECT_NEAR(hole.getMidY(), at.y, 1.0f);
        // The text box and its continue button stay on the screen, clear of the hole.
        const eng::Rect box = worldBox(overlay->getGuideSprite()->getGuideInfoFrame());
        const eng::Rect button = worldBox(findByName(overlay, "continue"));
        // Every edge is compared, so even a box partly off a narrow or short screen fails.
        for (const eng::Rect& r : {box, button}) {
            EXPECT_GE(r.getMinX(), screen.getMinX());
            EXPECT_LE(r.getMaxX(), screen.getMaxX());
            EXPECT_GE(r.getMinY(), screen.getMinY());
            EXPECT_LE(r.getMaxY(), screen.getMaxY());
        }
        // The button must not lie over the element that the hole is there to show.
        EXPECT_FALSE(button.intersectsRect(hole));
        // And the step is left by that button.
        pressContinue();
        EXPECT_FALSE(m_layer->introLayer);
        EXPECT_EQ(m_layer->guideStep, c.step + 1);
    }
}

TEST_F(TutorialOverlayTest, ThirdMasksSitOverTheirItemSlotOrTheCurrentSlotOnTheShippedLayouts) {
    // The first half of each item lesson (and level 53's lesson) points at the item's slot;
    // level 55's tap step at the HUD's current slot. The shipped maps of levels 20, 42, 53
    // and 55, the fixture board of level 32.
    enum Element { Shovel, Bomb, Fork, MagicStick, CurrentSlot };
    // The first four names of the enum double as slot indices, Shovel 0 to MagicStick 3, so their
    // order must follow the item bar. CurrentSlot is no index and is dealt with before the cast.
    struct Case {
        int level, step;
        Element element;
    } cases[] = {{20, 1, Shovel}, {32, 1, Bomb}, {42, 1, Fork}, {53, 1, MagicStick}, {55, 4, CurrentSlot}};
    for (const eng::Size& design : DESIGNS)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "_" + std::to_string(c.step) + " on " +
                     std::to_string(static_cast<int>(design.height)));
        const eng::Rect screen = useDesign(design);
        m_layer = nullptr;
        ASSERT_NE(start(c.level, c.step), nullptr);
        IntroLayer* overlay = waitForOverlay();
        ASSERT_NE(overlay, nullptr);
        // Both layers are needed to find the element, so a missing one stops the test here instead
        // of crashing below.
        ASSERT_TRUE(m_layer->itemLayer && m_layer->targetLayer);
        // The element's own node: the item slot of that index, or the current-slot sprite.
        const eng::Node* element = c.element == CurrentSlot
                                       ? static_cast<const eng::Node*>(m_layer->targetLayer->getCurrentElement2())
                                       : static_cast<const eng::Node*>(m_layer->itemLayer->getItemNode(static_cast<int>(c.element)));
        ASSERT_NE(element, nullptr);
        // The hole is compared with the middle of the element's box and not with its position, so
        // the anchor point of the slot does not matter.
        const eng::Rect place = worldBox(element);
        for (const eng::Node* n = element; n; n = n->getParent())
            EXPECT_TRUE(n->isVisible()) << "the element is on show";
        EXPECT_TRUE(screen.containsPoint(eng::Vec2(place.getMidX(), place.getMidY())));
        ASSERT_NE(overlay->getMask3(), nullptr);
        const eng::Rect hole = overlay->getMask3()->getBoundingBox();
        EXPECT_NEAR(hole.getMidX(), place.getMidX(), 1.0f);
        EXPECT_NEAR(hole.getMidY(), place.getMidY(), 1.0f);
    }
}

TEST_F(TutorialOverlayTest, LevelThirtyTwoStepTwoSelectsTheBombAtItsSlotAndCompletesWithinFiftyPoints) {
    ASSERT_NE(start(32, 2), nullptr);
    IntroLayer* overlay = waitForOverlay();
    ASSERT_NE(overlay, nullptr);
    // This step takes two taps: state 1 waits for one on the item slot, state 2 for one on the
    // board.
    ASSERT_TRUE(overlay->is2StepGuide());
    EXPECT_FALSE(overlay->getGuideSprite()->getContinueButtonNode()->isVisible());
    ASSERT_TRUE(m_layer->itemLayer);
    const eng::Vec2 slot = m_layer->itemLayer->getBombItemPos();
    // The point the step waits for follows the state; here it is the slot, and after the first tap
    // it is a point on the board.
    EXPECT_EQ(m_layer->get2StepGuidePos(), slot);
    // A board cell is not the slot.
    EXPECT_EQ(tapCell(3, 3), nullptr);
    EXPECT_EQ(overlay->getState(), 1);

    tapAt(slot);
    EXPECT_EQ(overlay->getState(), 2);
    // The first tap also arms the item as it would in normal play; index 1 is the bomb.
    EXPECT_EQ(m_layer->itemLayer->getPreSelItemIndex(), 1);
    // The arrows change over from the slot to the board, while the overlay itself stays the same
    // object.
    EXPECT_FALSE(overlay->getMask3Arrow()->isVisible());
    EXPECT_TRUE(overlay->getMaskArrow()->isVisible());
    EXPECT_EQ(m_layer->introLayer.get(), overlay);

    // With cells of 128 units, x = 448 is the middle of column 3 (3.5 * 128) and the y value is
    // the middle of the top row; seven rows would give 832.
    const eng::Vec2 point =
        m_layer->boardNode->convertToWorldSpace(eng::Vec2(448, m_layer->rows * 128.0f - 64));
    EXPECT_EQ(m_layer->get2StepGuidePos(), point);
    // The limit is a distance of 50 points. It is tried sideways and downwards from just outside,
    // then from just inside.
    tapAt(point + eng::Vec2(51, 0));
    EXPECT_EQ(m_layer->introLayer.get(), overlay) << "51 points away is ignored";
    tapAt(point + eng::Vec2(0, -51));
    EXPECT_EQ(m_layer->introLayer.get(), overlay);
    // Read right before the tap that should spend one, so only that tap can account for the
    // difference.
    const int bombs = DBHandler::m_instance.getItemInfo(1).count;
    tapAt(point + eng::Vec2(49, 0));
    EXPECT_FALSE(m_layer->introLayer) << "49 points away completes the step";
    EXPECT_EQ(m_layer->guideStep, 3);
    // Level 32 has two steps, so moving on to step 3 ends the tutorial.
    EXPECT_FALSE(m_layer->guideActive);
    // The tap went on as a normal touch: the armed bomb was used on that cell.
    EXPECT_EQ(DBHandler::m_instance.getItemInfo(1).count, bombs - 1);
}

TEST_F(TutorialOverlayTest, StepsBeyondTheScriptTakeOnlyTouchesOnCellZeroZero) {
    ASSERT_NE(start(99), nullptr);
    IntroLayer* overlay = waitForOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isTapContinue());
    // Includes the three neighbours of (0,0), so accepting one cell too many would be noticed.
    for (const GRID& cell : {GRID(0, 1), GRID(1, 0), GRID(1, 1), GRID(3, 4), GRID(6, 6)})
        EXPECT_EQ(tapCell(cell.row, cell.column), nullptr) << cell.row << "," << cell.column;
    EXPECT_EQ(tapCell(0, 0), m_layer->pieceAt(0, 0));
    // The touch selects the piece but does not complete the step, so the overlay stays.
    EXPECT_EQ(m_layer->introLayer.get(), overlay);
}

TEST_F(TutorialOverlayTest, AMissingStepLayoutEndsTheTutorialWithALogLine) {
    ASSERT_NE(start(98), nullptr);
    // The parameter row promises a step, so the tutorial starts as active. The missing layout
    // comes to light only when the step is due, which the four seconds cover.
    EXPECT_TRUE(m_layer->guideActive);
    stepSeconds(4.0f);
    EXPECT_FALSE(m_layer->guideActive);
    EXPECT_FALSE(overlayOnStage());
    EXPECT_TRUE(m_log.contains("getGuideFile -- error!"));
    // Giving up must also release the board, or the level could not be played.
    EXPECT_NE(tapCell(2, 2), nullptr) << "play goes on";
}

TEST_F(TutorialOverlayTest, TheTextBoxFollowsItsLabelBetween128And400Points) {
    ASSERT_NE(start(99), nullptr);
    // The frame is the label's height plus 5, kept between 128 and 400. Eleven lines of 34 give
    // 379, twelve would give 413 and are cut to 400, and a single line is raised to 128. The key
    // 71_1 has the same twelve lines but a fixed height of 355.
    struct Case {
        const char* name;
        float labelAbove; // the label is at least this tall
        float frame;
    } cases[] = {{"99_1", 395, 400}, {"99_2", 370, 11 * 34 + 5}, {"99_3", 0, 128}, {"71_1", 395, 355}};
    for (const Case& c : cases) {
        // The same layout serves every case, so only the name passed in can make the heights
        // differ.
        IntroLayer* overlay = IntroLayer::node(m_layer, "newccb/guide/level99_1.ccbi", c.name);
        ASSERT_NE(overlay, nullptr);
        // Keeps the overlay and its box alive on their own account, also across the removal at the
        // end of the round.
        eng::RefPtr<IntroLayer> hold(overlay);
        GuideSpriteNode* box = overlay->getGuideSprite();
        // The sizes are read before the overlay joins the layer, because joining is what fits the
        // frame to its text.
        const float frameBefore = box->getGuideInfoFrame()->getContentSize().height;
        const float widthBefore = box->getGuideInfoFrame()->getContentSize().width;
        const float buttonBefore = box->getContinueButtonNode()->getPositionY();
        m_layer->addChild(overlay, 1024);
        EXPECT_GT(box->getGuideInfoLabel()->getBoundingBox().size.height, c.labelAbove) << c.name;
        EXPECT_FLOAT_EQ(box->getGuideInfoFrame()->getContentSize().height, c.frame) << c.name;
        EXPECT_FLOAT_EQ(box->getGuideInfoFrame()->getContentSize().width, widthBefore);
        // The button node follows the frame's growth: a frame 100 points taller puts it 100 points
        // lower, and a shorter frame moves it up.
        EXPECT_FLOAT_EQ(box->getContinueButtonNode()->getPositionY(), buttonBefore + frameBefore - c.frame);
        overlay->removeFromParent();
    }
}

TEST_F(TutorialOverlayTest, TheDarknessIsCutByEveryMaskWithTheErasingBlend) {
    ASSERT_NE(start(32), nullptr);
    auto* renderer = dynamic_cast<eng::HeadlessRenderer*>(eng::Director::getInstance()->getRenderer());
    ASSERT_NE(renderer, nullptr);
    // Stops just before the overlay is due, so the pass count taken next does not include its
    // drawing yet.
    stepSeconds(2.9f);
    ASSERT_FALSE(m_layer->introLayer);
    const int passes = renderer->getRenderTexturePassCount();
    IntroLayer* overlay = nullptr;
    // Goes on frame by frame and stops at the first frame with an overlay, so a darkness drawn
    // again on later frames is not mixed into the count.
    for (int i = 0; i < 120 && !overlay; ++i) {
        step();
        overlay = m_layer->introLayer.get();
    }
    ASSERT_NE(overlay, nullptr);
    // One extra pass: the darkness and all its holes are drawn into the texture together.
    EXPECT_EQ(renderer->getRenderTexturePassCount(), passes + 1);
    eng::RenderTexture* darkness = overlay->getDarkness();
    ASSERT_NE(darkness, nullptr);
    EXPECT_EQ(darkness->getParent(), overlay);
    // Below the overlay's other children, so the text box and the arrows are not darkened.
    EXPECT_EQ(darkness->getZOrder(), -1);
    EXPECT_EQ(darkness->getPosition(), eng::Vec2(320, 480));
    EXPECT_EQ(darkness->getContentSize(), eng::Size(640, 960));
    // The mask adds no colour of its own and multiplies what is already there by its alpha: where
    // the alpha is 0 the darkness vanishes, and where it is 1 it stays.
    const eng::BlendFunc cut{eng::BlendFactor::ZERO, eng::BlendFactor::SRC_ALPHA};
    ASSERT_NE(overlay->getMask(), nullptr);
    ASSERT_NE(overlay->getMask3(), nullptr);
    for (eng::Scale9Sprite* mask : {overlay->getMask(), overlay->getMask3()}) {
        EXPECT_EQ(mask->getBlendFunc(), cut);
        // The masks are hidden from the normal drawing of the scene; they take effect only inside
        // the texture.
        EXPECT_FALSE(mask->isVisible());
    }
    // The third mask sits over the bomb slot.
    const eng::Vec2 slot = m_layer->itemLayer->getBombItemPos();
    const eng::Rect hole = overlay->getMask3()->getBoundingBox();
    EXPECT_NEAR(hole.getMidX(), slot.x, 1.0f);
    EXPECT_NEAR(hole.getMidY(), slot.y, 1.0f);
}

TEST_F(TutorialOverlayTest, WhileATutorialRunsTheBarsButtonsAndTheDeadBoardCheckDoNothing) {
    // played: whether level 32 was won before (no tutorial then).
    for (const bool played : {false, true}) {
        if (played) {
            eng::Director::getInstance()->reset();
            m_layer = nullptr;
            ASSERT_TRUE(DBHandler::m_instance.updateScore(32, 5000));
        }
        ASSERT_NE(start(32), nullptr);
        // With a tutorial the test waits for its overlay; without one it lets a similar time pass,
        // so both rounds compare boards of about the same age.
        if (!played)
            ASSERT_NE(waitForOverlay(), nullptr);
        else
            stepSeconds(3.6f);
        waitUntilTouchable();
        // Makes sure the two rounds really differ in the one thing under test before the buttons
        // are tried.
        ASSERT_EQ(m_layer->guideActive, !played);
        ASSERT_TRUE(m_layer->itemLayer);
        ASSERT_TRUE(m_layer->targetLayer);
        m_audio->clearCalls();
        // The handler is called directly, so the check is about its own refusal and not about the
        // overlay covering the button.
        m_layer->itemLayer->onSettingBtnClicked(nullptr);
        EXPECT_EQ(playVolumes("sound/button.mp3").size(), played ? 1u : 0u) << "pause, played " << played;
        // The pause dialog is modal: closed again so the bar below can be tapped.
        EXPECT_EQ(tutorialtest::findOfType<PausePopLayer>(m_layer) != nullptr, played);
        if (eng::Node* pause = tutorialtest::findOfType<PausePopLayer>(m_layer)) pause->removeFromParent();
        m_layer->targetLayer->onCombElementBtnClicked(nullptr);
        step();
        EXPECT_EQ(tutorialtest::findOfType<MatchNoteLayer>(m_layer->targetLayer.get()) != nullptr, played);
        eng::Node* note = tutorialtest::findOfType<MatchNoteLayer>(m_layer->targetLayer.get());
        // An open note could take the tap on the bomb slot below, so it is removed first.
        if (note)
            note->removeFromParent();
        tapAt(m_layer->itemLayer->getBombItemPos());
        // The value -1 means that no item is armed. The same tap arms the bomb once the tutorial
        // is out of the way.
        EXPECT_EQ(m_layer->itemLayer->getPreSelItemIndex(), played ? 1 : -1) << "played " << played;
        // The dead-board check runs every 1.5 s of a still board, but never during a tutorial.
        stepSeconds(2.0f);
        if (played) {
            // More than five seconds have passed, so a value below two means that the check ran
            // and set its timer back.
            EXPECT_LT(m_layer->deadCheckTime, 2.0f);
        } else {
            // With no check at all, the timer has run as long as the level itself, give or take a
            // tenth of a second.
            EXPECT_GT(m_layer->deadCheckTime, m_layer->levelTime - 0.1f);
        }
    }
}

} // namespace
