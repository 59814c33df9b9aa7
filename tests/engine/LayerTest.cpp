/*
 * Checks how layers receive touches and the back key, using a layer that writes every callback it
 * gets into a log shared with the test. Enabling touch or keypad input is not enough: events
 * arrive once the layer is also on the stage of a running scene, and stop when it is removed. The
 * tests feed the dispatchers directly and compare the log's order, which shows who was asked first
 * and whether a touch was swallowed.
 */
#include "EngineFixture.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "scene/Layer.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

class LayerTest : public testsupport::EngineFixture {};

struct TouchLayer : Layer {
    // The returned layer is autoreleased, so it has to be added to a parent to be kept. The log is
    // borrowed and must still exist whenever an event reaches the layer.
    static TouchLayer* create(std::vector<std::string>* log, const std::string& name, bool claims) {
        auto* l = new TouchLayer();
        l->init();
        l->log = log;
        l->setName(name);
        l->claims = claims;
        l->autorelease();
        return l;
    }
    bool onTouchBegan(Touch*) override {
        log->push_back(getName() + " began");
        // Claiming a touch makes the layer receive its end as well; combined with swallowing it
        // hides the touch from layers further back.
        return claims;
    }
    void onTouchEnded(Touch*) override { log->push_back(getName() + " ended"); }
    void keyBackClicked() override { log->push_back(getName() + " back"); }
    std::vector<std::string>* log = nullptr;
    bool claims = false;
};

} // namespace

TEST_F(LayerTest, TouchEnabledLayersRegisterWhileOnTheStageWithTheirPriority) {
    std::vector<std::string> log;
    TouchLayer* low = TouchLayer::create(&log, "low", true);
    TouchLayer* dialog = TouchLayer::create(&log, "dialog", true);
    low->setTouchEnabled(true);
    dialog->setTouchEnabled(true);
    dialog->setTouchPriority(-128);
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(low)); // not on the stage yet
    Scene* scene = runScene();
    scene->addChild(low);
    scene->addChild(dialog);
    // Lower numbers are asked first, so -128 puts the dialog before a layer of default priority
    // although it was added later.
    TouchDispatcher::getInstance()->touchBegan(1, Vec2(5, 5));
    TouchDispatcher::getInstance()->touchEnded(1, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog began", "dialog ended"})); // swallowed
    log.clear();
    dialog->removeFromParent();
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(dialog));
    TouchDispatcher::getInstance()->touchBegan(2, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"low began"}));
    low->setTouchEnabled(false);
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(low));
}

TEST_F(LayerTest, KeypadEnabledLayerHearsTheBackKeyOnlyOnTheStage) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    TouchLayer* layer = TouchLayer::create(&log, "map", false);
    layer->setKeypadEnabled(true);
    EXPECT_FALSE(KeypadDispatcher::getInstance()->dispatchBackClicked());
    scene->addChild(layer);
    // The result tells whether a layer heard the key; the same call returned nothing heard while
    // the layer was off the stage.
    EXPECT_TRUE(KeypadDispatcher::getInstance()->dispatchBackClicked());
    layer->removeFromParent();
    KeypadDispatcher::getInstance()->dispatchBackClicked();
    EXPECT_EQ(log, (std::vector<std::string>{"map back"}));
}

TEST_F(LayerTest, PriorityAndSwallowingChangesApplyWhileRegistered) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    TouchLayer* a = TouchLayer::create(&log, "a", true);
    TouchLayer* b = TouchLayer::create(&log, "b", true);
    for (TouchLayer* l : {a, b}) {
        l->setTouchEnabled(true);
        scene->addChild(l);
    }
    // Equal priorities: the layer registered last comes first, and it swallows.
    TouchDispatcher::getInstance()->touchBegan(1, Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"b began"}));
    log.clear();
    a->setTouchPriority(-1);
    a->setSwallowsTouches(false);
    // A new touch id is used because touch 1 has not ended. Now a comes first through -1, claims
    // without swallowing, and b gets the touch too.
    TouchDispatcher::getInstance()->touchBegan(2, Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "b began"}));
    EXPECT_EQ(a->getTouchPriority(), -1);
    EXPECT_FALSE(a->isSwallowsTouches());
}
