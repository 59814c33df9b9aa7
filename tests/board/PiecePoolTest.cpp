// The pool of pieces taken off the board: a piece made again cannot be told from a new one
// (its node, its view and its animations), it is made again only when nothing else holds
// it, and only pieces whose views can be put back, read while assets are fixed, are kept.
#include "BoardTestSupport.h"

#include "Element.h"
#include "MosaroSprite.h"
#include "PiecePool.h"
#include "scene/CustomerShaders.h"

#include "action/Actions.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "layout/AnimationManager.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"

#include <sstream>
#include <typeinfo>

using boardtest::BoardTest;

namespace {

constexpr float FRAME = 1.0f / 60;

// Everything of a node tree that drawing or a rule could see, one line per node.
void describe(const eng::Node& node, int depth, std::ostringstream& out) {
    out << std::string(depth * 2, ' ') << typeid(node).name() << " p" << node.getPosition().x << ","
        << node.getPosition().y << " a" << node.getAnchorPoint().x << "," << node.getAnchorPoint().y << " s"
        << node.getContentSize().width << "x" << node.getContentSize().height << " k" << node.getScaleX()
        << "," << node.getScaleY() << " r" << node.getRotation() << " v" << node.isVisible() << " o"
        << int(node.getOpacity()) << "/" << int(node.getDisplayedOpacity()) << " c" << int(node.getColor().r)
        << "," << int(node.getColor().g) << "," << int(node.getColor().b) << "/" << int(node.getDisplayedColor().r)
        << "," << int(node.getDisplayedColor().g) << "," << int(node.getDisplayedColor().b) << " z" << node.getZOrder() << " t"
        << node.getTag() << " g" << node.getShaderProgram() << " run" << node.isRunning() << " n"
        << node.getNumberOfRunningActions() << "\n";
    for (const auto& child : node.getChildren())
        describe(*child, depth + 1, out);
}

std::string describe(const MosaroSprite& piece) {
    std::ostringstream out;
    out << piece.getType() << " m" << piece.getAttributes() << " @" << piece.getRow() << ","
        << piece.getColumn() << " u" << piece.getUnStableFlag() << piece.getRewardFlag()
        << piece.getIsNeedRemove() << piece.getPlayerMatchFlag() << " val" << piece.getValue() << " path"
        << const_cast<MosaroSprite&>(piece).getDropPath().size() << " turn" << piece.getRowColPropType()
        << " st" << piece.shellStage << piece.fishTankLevel << piece.bombCount << " bubble"
        << (piece.getBubbleSprite() != nullptr);
    if (const Element* view = piece.getElement())
        out << " seq\"" << view->getAnimationManager()->getRunningSequenceName() << "\"";
    out << "\n";
    describe(piece, 0, out);
    return out.str();
}

class PiecePoolTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        eng::FileUtils::getInstance().setAssetsFixed(true);
        ASSERT_TRUE(CustomerShaders::getInstance().init()); // the highlight of lightup
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene.get());
        eng::Director::getInstance()->step(FRAME);
    }
    void TearDown() override {
        pool.clear();
        scene = nullptr;
        eng::AutoreleasePool::current().clear();
        eng::FileUtils::getInstance().setAssetsFixed(false);
        BoardTest::TearDown();
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i)
            eng::Director::getInstance()->step(FRAME);
    }
    // A piece of the pool that lives on the stage for a while, turned, moved, animated and
    // lit, and is then taken off with cleanup and given back. Faded and tinted itself, or
    // only shown so through a parent that passes its own on (`throughParent`).
    MosaroSprite* liveAndGiveBack(const MOSAROELEMENT& element, ROWCOLPROPTYPE turn, bool throughParent) {
        eng::RefPtr<MosaroSprite> piece = pool.node(element, 4, 5, 4, turn);
        eng::Node* parent = scene.get();
        if (throughParent) {
            parent = eng::Node::create();
            parent->setCascadeOpacityEnabled(true);
            parent->setCascadeColorEnabled(true);
            parent->setOpacity(90);
            parent->setColor(eng::Color3B(10, 20, 30));
            scene->addChild(parent, 3);
        }
        parent->addChild(piece.get(), 3);
        piece->setPosition(eng::Vec2(300, 200));
        piece->changeAnchorInBottom();
        piece->runAction(eng::ScaleTo::create(1.0f, 0.2f));
        if (!throughParent) {
            piece->setOpacity(90);
            piece->setColor(eng::Color3B(10, 20, 30));
        }
        piece->setTag(7);
        piece->setRowColPropType(ROWCOL_ROW);
        piece->updateShellSprite();
        piece->playIdleAnimate(true);
        piece->lightup();
        EXPECT_EQ(piece->getElementView()->getChildren().front()->getShaderProgram(),
                  CustomerShaders::getInstance().getHighlightProgram());
        piece->setUnStableFlag(true);
        piece->setRewardFlag(true);
        piece->setIsNeedRemove(true);
        piece->setValue(2);
        piece->getDropPath().push_back(eng::Vec2(1, 2));
        piece->setPlayerMatchFlag(true);
        piece->shellStage = 3;
        piece->fishTankLevel = 2;
        piece->bombCount = 1;
        step(10); // half-way through the animations
        piece->removeFromParent();
        if (throughParent) parent->removeFromParent();
        pool.give(piece.get());
        return piece.get();
    }

    PiecePool pool;
    eng::RefPtr<eng::Scene> scene;
};

TEST_F(PiecePoolTest, APieceMadeAgainIsANewPieceInEverythingButItsAddress) {
    struct Case {
        const char* type;
        int32_t oldExtra, newExtra; // the mask bits of its first and its second life
        ROWCOLPROPTYPE turn;
        bool throughParent = false; // faded and tinted by its parent only
    };
    const Case cases[] = {
        {"element1", 0, 0, ROWCOL_NONE},
        {"element1", 0, 0, ROWCOL_NONE, true},
        {"compose2", 0, 0, ROWCOL_ROW, true},
        {"element3", FLAG_BUBBLE, 0, ROWCOL_NONE}, // the cover goes
        {"element3", 0, FLAG_BUBBLE, ROWCOL_NONE}, // and comes
        {"compose2", 0, 0, ROWCOL_COLUMN},         // a turned row special comes back upright
        {"compose2", 0, 0, ROWCOL_ROW},
        {"shell", 0, 0, ROWCOL_NONE}, // shown stages put back
        {"minifishtank", 0, 0, ROWCOL_NONE},
        {"end", 0, 0, ROWCOL_NONE},
        {"eatpropmonster", 0, 0, ROWCOL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " +" << c.oldExtra << " -> +" << c.newExtra
                                        << (c.throughParent ? " through its parent" : ""));
        const int32_t mask = attrMaskOfType(c.type);
        MosaroSprite* old = liveAndGiveBack({c.type, mask | c.oldExtra}, c.turn, c.throughParent);
        eng::AutoreleasePool::current().clear();
        step(1); // the action manager lets the removed piece go
        ASSERT_EQ(pool.size(), 1u);

        eng::RefPtr<MosaroSprite> again = pool.node({c.type, mask | c.newExtra}, 1, 2, 4, c.turn);
        eng::RefPtr<MosaroSprite> fresh = MosaroSprite::node({c.type, mask | c.newExtra}, 1, 2, 4, c.turn);
        EXPECT_EQ(again.get(), old);
        EXPECT_EQ(pool.size(), 0u);
        EXPECT_EQ(describe(*again), describe(*fresh));
        // The caller owns it as it owns a new piece: through the autorelease pool.
        EXPECT_EQ(again->getReferenceCount(), fresh->getReferenceCount());

        // Both play alike on the stage.
        scene->addChild(again.get(), 1);
        scene->addChild(fresh.get(), 1);
        again->playIdleAnimate(true);
        fresh->playIdleAnimate(true);
        step(20);
        EXPECT_EQ(describe(*again), describe(*fresh));
        again->removeFromParent();
        fresh->removeFromParent();
    }
}

TEST_F(PiecePoolTest, APieceStillHeldElsewhereIsNotMadeAgain) {
    eng::RefPtr<MosaroSprite> held = pool.node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    pool.give(held.get());
    eng::AutoreleasePool::current().clear();
    eng::RefPtr<MosaroSprite> other = pool.node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    EXPECT_NE(other.get(), held.get());
    EXPECT_EQ(pool.size(), 1u);
    // A piece with an action is held by the action manager.
    held->runAction(eng::DelayTime::create(1.0f));
    eng::RefPtr<MosaroSprite> watched = held;
    held = nullptr;
    EXPECT_NE(pool.node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE), watched.get());
    watched->stopAllActions();
    MosaroSprite* raw = watched.get();
    watched = nullptr;
    EXPECT_EQ(pool.node({"element2", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE), raw);
    // Another type is never made from it.
    pool.give(other.get());
    other = nullptr;
    eng::AutoreleasePool::current().clear();
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.node({"element3", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE)->getType(), "element3");
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(PiecePoolTest, OnlyPlainViewsReadWhileAssetsAreFixedAreKept) {
    struct Case {
        const char* type;
        bool kept;
    };
    const Case cases[] = {
        {"element4", true},      {"ice", true}, {"compose_universal", true},
        {"bombelement2", false}, // the count-down window
        {"octopus", false},      // particles
        {"item2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pool.clear();
        pool.give(MosaroSprite::node({c.type, attrMaskOfType(c.type)}, 0, 0, 4, ROWCOL_NONE));
        EXPECT_EQ(pool.size(), c.kept ? 1u : 0u);
    }

    // Read before assets were fixed: the files may have changed since.
    pool.clear();
    eng::FileUtils::getInstance().setAssetsFixed(false);
    eng::RefPtr<MosaroSprite> before = MosaroSprite::node({"element4", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    eng::FileUtils::getInstance().setAssetsFixed(true);
    pool.give(before.get());
    EXPECT_EQ(pool.size(), 0u);

    // Kept, and then the search paths change: it is let go instead of being made again.
    eng::RefPtr<MosaroSprite> kept = MosaroSprite::node({"element4", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    pool.give(kept.get());
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_TRUE(kept->canRemake());
    eng::FileUtils::getInstance().setSearchPaths(eng::FileUtils::getInstance().getSearchPaths());
    EXPECT_FALSE(kept->canRemake());
    kept = nullptr;
    eng::AutoreleasePool::current().clear();
    pool.node({"element4", FLAG_BASIC}, 0, 0, 4, ROWCOL_NONE);
    EXPECT_EQ(pool.size(), 0u);
}

} // namespace
