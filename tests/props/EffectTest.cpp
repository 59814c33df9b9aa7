// The board effects on a cell: what each shows, its sound, and when it goes; the two small
// actions of the board code.
#include "props/PropsTestSupport.h"

#include "gamelayer/CallFuncInt.h"
#include "gamelayer/GameLayerEffect.h"
#include "gamelayer/ShakeAction.h"
#include "platform/AudioHelper.h"
#include "scene/TargetLayer.h"

#include "action/Actions.h"
#include "scene/ParticleSystem.h"

#include <functional>

namespace {

using propstest::PropsTest;

// Children of the game layer at the effects' z-order.
int effectsShown(GameLayer* layer) {
    // The target layer is skipped by its address: it is a child of the same layer and could share
    // this z-order, and then it would be taken for an effect. The cast gives both sides the same
    // pointer type for the comparison.
    int n = 0;
    for (const auto& child : layer->getChildren())
        n += child->getZOrder() == GameLayerEffect::EFFECT_Z &&
             child.get() != static_cast<eng::Node*>(layer->targetLayer.get());
    return n;
}

// The effects at that z-order, latest last.
std::vector<eng::Node*> effects(GameLayer* layer) {
    std::vector<eng::Node*> out;
    for (const auto& child : layer->getChildren())
        if (child->getZOrder() == GameLayerEffect::EFFECT_Z &&
            child.get() != static_cast<eng::Node*>(layer->targetLayer.get()))
            out.push_back(child.get());
    return out;
}

// Each case is measured against one count taken before the loop, so an effect must be gone again
// before the next case starts. A leftover would raise the later counts as well.
TEST_F(PropsTest, EachCatalogueEffectPlaysItsSoundAndGoesAfterItsTime) {
    struct Case {
        const char* name;
        std::function<void(GameLayerEffect*)> show;
        const char* sound;
        float seconds; // < 0: when its particles are finished
    } cases[] = {
        {"bubble break", [](GameLayerEffect* e) { e->showBubbleBreakEffect(2, 2); }, sound::NEST_BREAK, 1.0f},
        {"bomb explosion", [](GameLayerEffect* e) { e->showBombExplodeEffect(2, 2); }, sound::BOMB_EXPLODE,
         3.0f},
        {"new special", [](GameLayerEffect* e) { e->showCreatePropEffect(2, 2); }, sound::DAOJU, 3.0f},
        {"shovel", [](GameLayerEffect* e) { e->showShovelItemEffect(2, 2); }, sound::SHOVEL, 4.0f},
        {"magic stick", [](GameLayerEffect* e) { e->showMagicBarItemEffect(2, 2); }, sound::ITEM_CLASS, 3.0f},
        {"ice break", [](GameLayerEffect* e) { e->showIceBreakEffect(2, 2); }, sound::ICE_DISAPPEAR, -1},
        {"double ice break", [](GameLayerEffect* e) { e->showIce2BreakEffect(2, 2); }, sound::ICE_DISAPPEAR,
         -1},
        {"jelly break", [](GameLayerEffect* e) { e->showJellyBreakEffect(2, 2); }, sound::ICE_DISAPPEAR, -1},
    };
    ASSERT_NE(start(101), nullptr);
    GameLayerEffect* effect = m_layer->getEffect();
    const int before = effectsShown(m_layer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three cases share sound::ICE_DISAPPEAR, so the recorded calls must be dropped for each
        // case; otherwise the second of them would count 2 instead of 1. The log is cleared with
        // them, which ties a layout message to the case that caused it.
        m_audio->clearCalls();
        m_log.clear();
        c.show(effect);
        EXPECT_EQ(played(c.sound), 1);
        // This has to be an ASSERT: the next step takes back() of the effects, which is undefined
        // on an empty vector.
        ASSERT_EQ(effectsShown(m_layer), before + 1);
        // It sits on the cell's centre, in the game layer's space.
        const eng::Node* shown = effects(m_layer).back();
        EXPECT_EQ(shown->getPosition(), effect->cellInLayer(2, 2));
        if (c.seconds > 0) {
            // The end is bracketed by 0.1 s on both sides. For the bubble break with its 1.0 s,
            // the effect must still be there at 0.9 s and be gone at 1.1 s.
            seconds(c.seconds - 0.1f);
            EXPECT_EQ(effectsShown(m_layer), before + 1);
            seconds(0.2f);
        } else {
            // A negative time marks an effect that is a particle system itself. Its exact end
            // isn't tested, only that it has gone within 3 s.
            EXPECT_NE(dynamic_cast<const eng::ParticleSystem*>(shown), nullptr);
            seconds(3.0f);
        }
        EXPECT_EQ(effectsShown(m_layer), before);
        EXPECT_FALSE(m_log.contains("LAYOUT")) << "layout missing or damaged";
    }
}

TEST_F(PropsTest, UnderTheTimeJumpEffectsPlayTheirSoundsButShowNothing) {
    ASSERT_NE(start(104), nullptr);
    GameLayerEffect* effect = m_layer->getEffect();
    const int before = effectsShown(m_layer);
    // Bubble flights are children of effectNode and not of the game layer, so effectsShown would
    // miss them and they need their own count.
    const size_t bubblesBefore = m_layer->effectNode->getChildrenCount();
    eng::Director::getInstance()->setTimeJump(true);
    m_audio->clearCalls();
    effect->showIceBreakEffect(2, 2);
    effect->showBombExplodeEffect(2, 2);
    effect->showIceCollectEffect(2, 2, eng::BezierTo::create(0.4f, eng::BezierConfig()));
    effect->showBubbleCollectEffect(3, 3, eng::BezierTo::create(0.4f, eng::BezierConfig()));
    EXPECT_EQ(played(sound::ICE_DISAPPEAR), 1);
    EXPECT_EQ(played(sound::BOMB_EXPLODE), 1);
    EXPECT_EQ(effectsShown(m_layer), before);
    EXPECT_EQ(m_layer->effectNode->getChildrenCount(), bubblesBefore);
    MosaroSprite* healed = m_layer->pieceAt(1, 1);
    ASSERT_NE(healed, nullptr);
    // The bottle would be a sibling of the piece, so the children of the piece's parent are
    // counted, not those of the piece.
    const size_t besideHealed = healed->getParent()->getChildrenCount();
    healed->showMedicineBottleEffect();
    EXPECT_EQ(healed->getParent()->getChildrenCount(), besideHealed) << "no bottle over the piece";
    // One frame is enough here: under the time jump the bounce that otherwise comes 0.6 s after
    // the start is already due.
    step(1);
    // The time jump is a setting of the shared director, so it has to be switched off again by
    // hand.
    eng::Director::getInstance()->setTimeJump(false);
    EXPECT_EQ(played(sound::FLY_TARGET), 1) << "the display still bounces for the bubble";
}

TEST_F(PropsTest, TwoIceBreaksInOneFramePlayTwoSoundsAndShowTwoEffects) {
    ASSERT_NE(start(101), nullptr);
    const int before = effectsShown(m_layer);
    m_audio->clearCalls();
    m_layer->getEffect()->showIceBreakEffect(1, 1);
    m_layer->getEffect()->showIceBreakEffect(1, 1);
    EXPECT_EQ(played(sound::ICE_DISAPPEAR), 2);
    ASSERT_EQ(effectsShown(m_layer), before + 2);
    const std::vector<eng::Node*> shown = effects(m_layer);
    // New children come last, so the two effects are the last two entries. The ASSERT on before +
    // 2 guarantees that both indexes exist.
    auto* a = dynamic_cast<eng::ParticleSystem*>(shown[shown.size() - 2]);
    auto* b = dynamic_cast<eng::ParticleSystem*>(shown.back());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Particles are emitted as time passes, so a few frames must run before either system has some
    // to count. Both having their own shows that the second call did not merely restart the first
    // effect.
    step(3);
    EXPECT_GT(a->getParticleCount(), 0);
    EXPECT_GT(b->getParticleCount(), 0);
}

TEST_F(PropsTest, DisappearEffectShowsNothing) {
    ASSERT_NE(start(101), nullptr);
    // All children are counted here, not just those at the effects' z-order, so that a node added
    // at another depth would be noticed too.
    const size_t children = m_layer->getChildrenCount();
    m_audio->clearCalls();
    // The rows start at -1, which lies off the board, so the call must also cope with a cell that
    // has no piece.
    for (int r = -1; r < 8; ++r)
        m_layer->getEffect()->showDisappearEffect(r, 3);
    EXPECT_EQ(m_layer->getChildrenCount(), children);
    EXPECT_TRUE(m_audio->getCalls().empty());
}

TEST_F(PropsTest, CollectFlightsFollowTheirCurveAndGo) {
    ASSERT_NE(start(104), nullptr);
    // The end position is absolute, as usual for a BezierTo, so the flight must finish at (10, 20)
    // wherever the cell lies. The second control point equals the end; the first one bends the
    // path.
    eng::BezierConfig curve;
    curve.endPosition = eng::Vec2(10, 20);
    curve.controlPoint_1 = eng::Vec2(300, 0);
    curve.controlPoint_2 = eng::Vec2(10, 20);
    const size_t bubblesBefore = m_layer->effectNode->getChildrenCount();
    m_audio->clearCalls();
    m_layer->getEffect()->showBubbleCollectEffect(3, 3, eng::BezierTo::create(0.4f, curve));
    ASSERT_EQ(m_layer->effectNode->getChildrenCount(), bubblesBefore + 1);
    eng::Node* bubble = m_layer->effectNode->getChildren().back().get();
    EXPECT_EQ(bubble->getZOrder(), GameLayerEffect::BUBBLE_COLLECT_Z);
    EXPECT_EQ(bubble->getPosition(), m_layer->cellPosition(3, 3));
    // This is just past the 0.4 s of the flight: the bubble has arrived but has not been removed
    // yet.
    seconds(0.45f);
    EXPECT_EQ(bubble->getPosition(), eng::Vec2(10, 20));
    // The display's bubble target bounces 0.6 s after the start.
    EXPECT_EQ(played(sound::FLY_TARGET), 0);
    // The time is now 0.65 s, past the bounce at 0.6 s. The next wait leads to 0.95 s, by when the
    // bubble must have gone.
    seconds(0.2f);
    EXPECT_EQ(played(sound::FLY_TARGET), 1);
    seconds(0.3f);
    EXPECT_EQ(m_layer->effectNode->getChildrenCount(), bubblesBefore);

    const int before = effectsShown(m_layer);
    // Unlike the bubble, the ice trail is a child of the game layer itself, so effectsShown counts
    // it.
    m_layer->getEffect()->showIceCollectEffect(3, 3, eng::BezierTo::create(0.4f, curve));
    ASSERT_EQ(effectsShown(m_layer), before + 1);
    auto* trail = dynamic_cast<eng::ParticleSystem*>(effects(m_layer).back());
    ASSERT_NE(trail, nullptr);
    seconds(0.45f);
    EXPECT_EQ(trail->getPosition(), eng::Vec2(10, 20));
    // On arrival the trail only stops emitting. The node stays for its last particles: it is still
    // there at 3.35 s and gone at 3.55 s, about 3 s after the flight.
    EXPECT_FALSE(trail->isActive());
    seconds(2.9f);
    EXPECT_EQ(effectsShown(m_layer), before + 1);
    seconds(0.2f);
    EXPECT_EQ(effectsShown(m_layer), before);
}

class ActionsTest : public PropsTest {
  protected:
    // Puts a bare node into an empty scene, so that no level or board code can move it. The frame
    // stepped before returning lets the new scene take over before a test runs an action on the
    // node.
    eng::Node* stagedNode(const eng::Vec2& at) {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Node* node = eng::Node::create();
        node->setPosition(at);
        scene->addChild(node);
        step();
        return node;
    }
};

TEST_F(ActionsTest, ShakeActionLeavesItsNodeExactlyWhereItStarted) {
    struct Case {
        const char* name;
        float duration, strengthX, strengthY;
        int stopAfterFrames; // -1: runs to its end
    } cases[] = {
        {"runs out", 0.5f, 8, 3, -1},
        {"stopped early", 2.0f, 5, 5, 10},
        {"one axis", 0.3f, 0, 6, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both coordinates are exact in binary floating point, and neither is zero. The exact
        // comparison at the end therefore fails if the shake leaves even a small rounding error
        // behind.
        const eng::Vec2 start(123.25f, -47.5f);
        eng::Node* node = stagedNode(start);
        eng::Action* shake =
            node->runAction(ShakeAction::actionWithDuration(c.duration, c.strengthX, c.strengthY));
        bool moved = false;
        // A shake that runs out is watched until two frames before its end: 0.5 s gives 30 - 2 =
        // 28 frames. The remaining frames fall into the 0.2 s wait below.
        const int frames = c.stopAfterFrames >= 0 ? c.stopAfterFrames : static_cast<int>(c.duration * 60) - 2;
        for (int i = 0; i < frames; ++i) {
            step();
            const eng::Vec2 d = node->getPosition() - start;
            // The small allowance covers the rounding when the start is added and subtracted
            // again; the strength itself is the limit.
            EXPECT_LE(std::fabs(d.x), c.strengthX + 1e-3f);
            EXPECT_LE(std::fabs(d.y), c.strengthY + 1e-3f);
            // This binds only the case with a strength of 0, where x must not move at all. In the
            // other cases the value is compared with itself.
            EXPECT_EQ(d.x, c.strengthX == 0 ? 0.0f : d.x);
            moved = moved || d.x != 0 || d.y != 0;
        }
        EXPECT_TRUE(moved);
        // Both ways of ending have to restore the position: being stopped in the middle and
        // running out.
        if (c.stopAfterFrames >= 0)
            node->stopAction(shake);
        else
            seconds(0.2f);
        EXPECT_EQ(node->getPosition(), start);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(ActionsTest, ShakeWithOneStrengthShakesBothAxesAlike) {
    eng::Node* node = stagedNode(eng::Vec2(0, 0));
    node->runAction(ShakeAction::actionWithDuration(1.0f, 4));
    float maxX = 0, maxY = 0;
    // These 50 frames lie within the 60 of the shake. Each axis must go beyond half the strength,
    // more than 2 of 4, which fails if the single strength reaches one axis only.
    for (int i = 0; i < 50; ++i) {
        step();
        maxX = std::max(maxX, std::fabs(node->getPositionX()));
        maxY = std::max(maxY, std::fabs(node->getPositionY()));
    }
    EXPECT_LE(maxX, 4.0f);
    EXPECT_LE(maxY, 4.0f);
    EXPECT_GT(maxX, 2.0f);
    EXPECT_GT(maxY, 2.0f);
}

TEST_F(ActionsTest, CallFuncIntCallsItsMemberOnceWithItsValueAndCopiesAlike) {
    eng::Node* node = stagedNode(eng::Vec2(0, 0));
    // The target is in no scene, so this reference is what the test relies on to keep it alive.
    eng::RefPtr<eng::Node> target = eng::Node::create();
    CallFuncInt* call = CallFuncInt::create(target.get(), &eng::Node::setTag, 42);
    ASSERT_NE(call, nullptr);
    // The copy is taken before the original has run, so that it can be run on its own later.
    eng::RefPtr<CallFuncInt> copy = call->clone();
    node->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), call}));
    // Three frames are 0.05 s, still inside the delay of 0.1 s, so the call must not have happened
    // yet.
    step(3);
    EXPECT_NE(target->getTag(), 42);
    seconds(0.1f);
    EXPECT_EQ(target->getTag(), 42);
    // Another value is set so that a second call would show: it would bring the 42 back.
    target->setTag(1);
    seconds(0.5f);
    EXPECT_EQ(target->getTag(), 1); // once only

    // The copy calls the same member of the same target with the same value.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTargetObject(), target.get());
    EXPECT_EQ(copy->getValue(), 42);
    node->runAction(copy.get());
    step(2);
    EXPECT_EQ(target->getTag(), 42);

    // A bool member (the busy flag) takes 0 and 1.
    eng::RefPtr<eng::Node> hidden = eng::Node::create();
    node->runAction(CallFuncInt::create(hidden.get(), &eng::Node::setVisible, 0));
    step(2);
    EXPECT_FALSE(hidden->isVisible());
    // Without a target there is nothing to call, so create returns null instead of an action. The
    // cast gives the null pointer the node type.
    EXPECT_EQ(CallFuncInt::create(static_cast<eng::Node*>(nullptr), &eng::Node::setTag, 1), nullptr);
}

} // namespace
