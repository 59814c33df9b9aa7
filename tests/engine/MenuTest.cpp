// Menus and control buttons driven by injected touches, alone, inside modal dialogs and as
// built from layout files.
#include "LayoutTestSupport.h"

#include "input/Touch.h"
#include "input/TouchDispatcher.h"
#include "layout/ControlButton.h"
#include "layout/Menu.h"
#include "layout/MenuItem.h"
#include "layout/MenuItemSprite.h"
#include "scene/LabelTTF.h"
#include "scene/Scale9Sprite.h"
#include "scene/Sprite.h"

using namespace eng;
using testsupport::LogCapture;

namespace {

enum class Phase { Began, Moved, Ended, Cancelled };
// Coordinates are screen points handed to the dispatcher unchanged. A list of steps describes one
// finger from its press to its lift or cancel.
struct TouchStep {
    Phase phase;
    float x, y;
};

// Sends the steps straight to the dispatcher under one id, so they count as the same finger. The
// tests look at the results as soon as this returns, without running a frame. Finish a list with
// Ended or Cancelled, or the finger stays down for whatever is injected next.
void inject(const std::vector<TouchStep>& steps, int id = 1) {
    TouchDispatcher* d = TouchDispatcher::getInstance();
    for (const TouchStep& s : steps) {
        Vec2 p(s.x, s.y);
        switch (s.phase) {
        case Phase::Began:
            d->touchBegan(id, p);
            break;
        case Phase::Moved:
            d->touchMoved(id, p);
            break;
        case Phase::Ended:
            d->touchEnded(id, p);
            break;
        case Phase::Cancelled:
            d->touchCancelled(id, p);
            break;
        }
    }
}

// Press and lift at the same point with no move between, so a button reports no drag event for it.
std::vector<TouchStep> tap(float x, float y) {
    return {{Phase::Began, x, y}, {Phase::Ended, x, y}};
}

// A layer that claims every touch it is offered, the way the game's dialogs do.
class ModalLayer : public Layer {
  public:
    static ModalLayer* create() {
        auto* l = new ModalLayer();
        l->init();
        l->autorelease();
        return l;
    }
    // The base call comes first because it brings the children in, and the priority is set before
    // touches are enabled so that the layer already has it when it starts listening.
    void onEnter() override {
        Layer::onEnter();
        setTouchPriority(-128);
        setTouchEnabled(true); // after the children entered, as the dialogs do it
    }
    // Returning true claims the touch. The count goes up once per press, however far the finger
    // then moves, so it tells how many touches got past the menus to the dialog.
    bool onTouchBegan(Touch*) override {
        ++claimed;
        return true;
    }
    int claimed = 0;
};

// Records what a handler behind the menus is offered.
class Backstop : public Layer {
  public:
    static Backstop* create() {
        auto* l = new Backstop();
        l->init();
        l->autorelease();
        return l;
    }
    // Unlike the modal layer this one keeps the layer's default priority. An offer counted here
    // means the menu refused the touch.
    bool onTouchBegan(Touch*) override {
        ++offered;
        return true;
    }
    int offered = 0;
};

// Item callbacks made by addMenu write to the senders list of the running test, so a test that
// taps several times has to clear it in between to count only the newest calls.
class MenuTest : public testsupport::LayoutFixture {
  protected:
    // A menu at (100, 100) with one 80 x 40 item centred on it: the item covers x 60..140
    // and y 80..120 on the screen.
    MenuItem* addMenu(Node* parent, float x = 100, float y = 100) {
        Menu* menu = Menu::create();
        menu->setPosition(x, y);
        MenuItem* item = MenuItem::create([this](Ref* sender) { senders.push_back(sender); });
        item->setContentSize(Size(80, 40));
        // The item keeps its default position, so its centre lies on the menu's own position: 100
        // - 40 = 60 to 100 + 40 = 140 across, and 100 - 20 = 80 to 100 + 20 = 120 up. The returned
        // pointer owns nothing; the item lives through its menu and the parent.
        menu->addChild(item);
        parent->addChild(menu);
        return item;
    }
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, ItemCallsBackWhenTheFingerIsLiftedOnIt) {
    struct Case {
        const char* name;
        std::vector<TouchStep> steps;
        bool itemEnabled, menuEnabled, menuVisible;
        size_t calls;
        int backstopOffers; // touches that went past the menu to the handler behind it
    };
    // The edge case taps the corner (60, 80), so the border counts as inside, while x 150 is past
    // the right edge at 140. In both drags the backstop gets no offer even when the finger ends
    // outside, because the menu claimed the touch at the press and keeps it. A disabled item, a
    // disabled menu and a hidden menu all let the press through, hence one offer.
    const std::vector<Case> cases = {
        {"tap inside", tap(100, 100), true, true, true, 1, 0},
        {"tap on the edge", tap(60, 80), true, true, true, 1, 0},
        {"tap outside", tap(150, 100), true, true, true, 0, 1},
        {"dragged off and lifted outside",
         {{Phase::Began, 100, 100}, {Phase::Moved, 300, 300}, {Phase::Ended, 300, 300}},
         true,
         true,
         true,
         0,
         0},
        {"dragged off and back",
         {{Phase::Began, 100, 100},
          {Phase::Moved, 300, 300},
          {Phase::Moved, 110, 105},
          {Phase::Ended, 110, 105}},
         true,
         true,
         true,
         1,
         0},
        {"cancelled", {{Phase::Began, 100, 100}, {Phase::Cancelled, 100, 100}}, true, true, true, 0, 0},
        {"disabled item", tap(100, 100), false, true, true, 0, 1},
        {"disabled menu", tap(100, 100), true, false, true, 0, 1},
        {"hidden menu", tap(100, 100), true, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        // Drops the scene of the previous case, so that its menu and backstop cannot answer the
        // touches of this one.
        director()->reset();
        senders.clear();
        Scene* scene = runScene();
        Backstop* backstop = Backstop::create();
        backstop->setTouchEnabled(true);
        scene->addChild(backstop);
        MenuItem* item = addMenu(scene);
        item->setEnabled(c.itemEnabled);
        auto* menu = static_cast<Menu*>(item->getParent());
        menu->setEnabled(c.menuEnabled);
        menu->setVisible(c.menuVisible);
        inject(c.steps);
        EXPECT_EQ(senders.size(), c.calls) << c.name;
        // Cases that expect no call leave the list empty, and indexing it then would be undefined.
        if (!senders.empty()) {
            EXPECT_EQ(senders[0], item) << c.name;
        }
        EXPECT_EQ(backstop->offered, c.backstopOffers) << c.name;
        // Checked for each case, so neither a drag that ends outside nor a cancel may leave the
        // item pressed or the menu holding on to it.
        EXPECT_FALSE(item->isSelected()) << c.name;
        EXPECT_EQ(menu->getSelectedItem(), nullptr) << c.name;
    }
}

TEST_F(MenuTest, ItemShowsItsSelectedImageWhileHeld) {
    Scene* scene = runScene();
    Node* normal = Node::create();
    normal->setContentSize(Size(80, 40));
    Node* pressed = Node::create();
    Node* disabled = Node::create();
    MenuItemSprite* item =
        MenuItemSprite::create(normal, pressed, disabled, [this](Ref* s) { senders.push_back(s); });
    Menu* menu = Menu::createWithItems({item});
    menu->setPosition(100, 100);
    scene->addChild(menu);
    // The item takes its size, and with it its touch area, from the normal image; the other two
    // images were given no size.
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    // Press and lift are sent separately here, because the pressed image can only be seen between
    // them.
    TouchDispatcher::getInstance()->touchBegan(1, Vec2(100, 100));
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    TouchDispatcher::getInstance()->touchEnded(1, Vec2(100, 100));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(senders.size(), 1u);
    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

// The menus of a modal dialog work although the dialog claims every touch at the same
// priority; a dialog opened over it blocks them and its own menus take over.
TEST_F(MenuTest, MenusInsideModalDialogsWorkAndTheTopDialogWins) {
    Scene* scene = runScene();
    ModalLayer* lower = ModalLayer::create();
    MenuItem* lowerItem = addMenu(lower, 100, 100);
    scene->addChild(lower);

    inject(tap(100, 100));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], lowerItem);
    // The menu claimed the tap, so it never reached the dialog that holds the menu.
    EXPECT_EQ(lower->claimed, 0);
    inject(tap(400, 400)); // beside the item: the dialog takes it
    EXPECT_EQ(lower->claimed, 1);

    ModalLayer* upper = ModalLayer::create();
    // This item covers x 260..340, so a tap at (100, 100) misses it but would hit the item of the
    // lower dialog.
    MenuItem* upperItem = addMenu(upper, 300, 100);
    scene->addChild(upper);
    senders.clear();
    inject(tap(100, 100)); // the lower dialog's item, under the upper dialog
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(upper->claimed, 1);
    // Still the 1 from the earlier tap at (400, 400): the upper dialog kept the new touch from
    // both the lower dialog and its menu.
    EXPECT_EQ(lower->claimed, 1);
    inject(tap(300, 100));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], upperItem);

    // Once the upper dialog is gone the lower one's item works again.
    upper->removeFromParent();
    // The list still holds the upper item from the last tap; without clearing, the size below
    // would be 2.
    senders.clear();
    inject(tap(100, 100));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], lowerItem);
}

// A callback that removes the dialog holding the menu (a close button) is safe.
TEST_F(MenuTest, CallbackMayRemoveItsOwnDialog) {
    Scene* scene = runScene();
    ModalLayer* dialog = ModalLayer::create();
    Menu* menu = Menu::create();
    // The dialog is captured as a plain pointer, not a counted reference, since the dialog itself
    // owns the menu and item that keep this callback; a counted one would form a cycle.
    MenuItem* item = MenuItem::create([dialog](Ref*) { dialog->removeFromParent(); });
    item->setContentSize(Size(50, 50));
    menu->addChild(item);
    dialog->addChild(menu);
    scene->addChild(dialog);
    inject(tap(0, 0));
    // An empty scene also proves that the callback ran. Item and menu were left at their default
    // positions, so the tap at (0, 0) lands on the 50 x 50 item.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(menu));
    frames(1);
    inject(tap(0, 0)); // nothing is left to answer
}

TEST_F(MenuTest, ButtonSendsItsEventsForEachWayOfTouching) {
    struct Case {
        const char* name;
        std::vector<TouchStep> steps;
        bool enabled;
        // Compared as a whole list, so an extra event or a different order fails the case.
        std::vector<ControlEvent> events;
    };
    using E = ControlEvent;
    // With the button at x 150..250, the move to 210 is a drag inside and the move to 400 an exit.
    // Coming back to (240, 220) gives an enter, not a drag inside as well. No case lists
    // TouchDragOutside, because each leaves the button with a single outside move, which is
    // reported as the exit.
    const std::vector<Case> cases = {
        {"tap", tap(200, 200), true, {E::TouchDown, E::TouchUpInside}},
        {"tap outside", tap(300, 200), true, {}},
        {"drag off and lift",
         {{Phase::Began, 200, 200},
          {Phase::Moved, 210, 200},
          {Phase::Moved, 400, 200},
          {Phase::Ended, 400, 200}},
         true,
         {E::TouchDown, E::TouchDragInside, E::TouchDragExit, E::TouchUpOutside}},
        {"drag off and back",
         {{Phase::Began, 200, 200},
          {Phase::Moved, 400, 200},
          {Phase::Moved, 240, 220},
          {Phase::Ended, 240, 220}},
         true,
         {E::TouchDown, E::TouchDragExit, E::TouchDragEnter, E::TouchUpInside}},
        {"cancelled",
         {{Phase::Began, 200, 200}, {Phase::Cancelled, 200, 200}},
         true,
         {E::TouchDown, E::TouchCancel}},
        {"disabled", tap(200, 200), false, {}},
    };
    for (const Case& c : cases) {
        director()->reset();
        Scene* scene = runScene();
        // The button sits in a layer that claims touches, so these cases also show that the button
        // gets its touch ahead of its dialog.
        ModalLayer* dialog = ModalLayer::create();
        Node* normal = Node::create();
        Node* highlighted = Node::create();
        ControlButton* button = ControlButton::create(nullptr, normal);
        button->setBackgroundForState(highlighted, Control::State::Highlighted);
        button->setPreferredSize(Size(100, 50)); // x 150..250, y 175..225 around (200, 200)
        button->setPosition(200, 200);
        // The callback holds this list and the flag by reference, and both last for one pass of
        // the loop, so the touches must be finished within the pass.
        std::vector<ControlEvent> seen;
        bool highlightedWhileDown = false;
        button->addCallback(
            [&](Ref* sender, ControlEvent e) {
                EXPECT_EQ(sender, button);
                // The backgrounds are read inside the callback because the button is back to
                // normal once the steps have run. The highlight must therefore be in place before
                // TouchDown is sent.
                if (e == ControlEvent::TouchDown)
                    highlightedWhileDown = highlighted->isVisible() && !normal->isVisible();
                seen.push_back(e);
            },
            E::TouchDown | E::TouchDragInside | E::TouchDragOutside | E::TouchDragEnter | E::TouchDragExit |
                E::TouchUpInside | E::TouchUpOutside | E::TouchCancel);
        button->setEnabled(c.enabled);
        dialog->addChild(button);
        scene->addChild(dialog);
        inject(c.steps);
        EXPECT_EQ(seen, c.events) << c.name;
        if (!seen.empty()) {
            EXPECT_TRUE(highlightedWhileDown) << c.name;
        }
        EXPECT_FALSE(button->isHighlighted()) << c.name;
        // A disabled button is exempt, as it need not show its normal background.
        EXPECT_TRUE(normal->isVisible() || !c.enabled) << c.name;
    }
}

// Stands in for a game screen as the owner of a layout file. It accepts any member name, but only
// for itself as target, and a repeated name replaces the earlier node. The callbacks it returns
// capture it by plain pointer, so it must outlive the touches sent to the loaded nodes.
class Owner : public Ref, public MemberVariableAssigner, public SelectorResolver {
  public:
    bool onAssignMember(Ref* target, const char* name, Node* node) override {
        if (target != this)
            return false;
        members[name] = node;
        return true;
    }
    MenuCallback onResolveMenuSelector(Ref* target, const char* name) override {
        if (target == this && std::strcmp(name, "onPlay") == 0)
            return [this](Ref* s) { menuSenders.push_back(s); };
        return nullptr;
    }
    // Answers to the same name as the menu resolver but records into separate lists, so a test can
    // tell which kind of callback was bound.
    ControlCallback onResolveControlSelector(Ref* target, const char* name) override {
        if (target == this && std::strcmp(name, "onPlay") == 0)
            return [this](Ref* s, ControlEvent e) {
                controlSenders.push_back(s);
                controlEvents.push_back(e);
            };
        return nullptr;
    }
    std::map<std::string, RefPtr<Node>> members;
    std::vector<Ref*> menuSenders, controlSenders;
    // Filled in step with controlSenders: the same index in both describes one call.
    std::vector<ControlEvent> controlEvents;
};

TEST_F(MenuTest, LayoutMenuItemCallsItsOwnerOnATap) {
    LogCapture log;
    RefPtr<Owner> owner(new Owner());
    // A new object starts with one reference and the RefPtr adds its own. Releasing the first
    // leaves the RefPtr as the sole holder, so the owner goes away with the test.
    owner->release();
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    Node* root = reader->readNodeGraphFromFile("menu.ccbi", owner.get());
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(log.contains("Assert failed"));
    runScene()->addChild(root);
    inject(tap(100, 100)); // the enabled item at the menu's origin
    inject(tap(300, 100)); // the disabled one
    // Two taps but one call, so the disabled item stayed silent.
    ASSERT_EQ(owner->menuSenders.size(), 1u);
    // A member that was never bound reads as null here, which fails the comparison instead of
    // crashing.
    EXPECT_EQ(owner->menuSenders[0], owner->members["m_pItem"].get());
}

TEST_F(MenuTest, LayoutButtonHasItsTitleBackgroundAndCallback) {
    // Must exist before the file is read, since the messages checked below are logged during
    // loading.
    LogCapture log;
    RefPtr<Owner> owner(new Owner());
    owner->release();
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    Node* root = reader->readNodeGraphFromFile("button.ccbi", owner.get());
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(log.contains("Assert failed"));
    // The missing picture is reported and the sprite stays empty; the file still loads.
    EXPECT_EQ(log.count("LAYOUT: \"button.ccbi\": picture \"no_such_picture.png\" not found"), 1);
    ASSERT_NE(dynamic_cast<Sprite*>(root->getChildByName("missing")), nullptr);
    auto* picture = dynamic_cast<Sprite*>(root->getChildByName("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize(), Size(7, 2));
    EXPECT_TRUE(picture->isFlipX());
    EXPECT_EQ(picture->getBlendFunc(), BlendFunc::additive());

    auto* button = dynamic_cast<ControlButton*>(owner->members["m_pPlayBtn"].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(120, 60));
    auto* bg = dynamic_cast<Scale9Sprite*>(button->getBackground());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(120, 60)); // stretched to the button
    auto* title = dynamic_cast<LabelTTF*>(button->getTitleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Play");
    EXPECT_EQ(title->getColor(), Color3B(255, 255, 0));
    EXPECT_FLOAT_EQ(title->getFontSize(), 20);

    runScene()->addChild(root);
    TouchDispatcher::getInstance()->touchBegan(1, Vec2(350, 220));
    EXPECT_EQ(title->getString(), "Go!"); // the highlighted title while pressed
    TouchDispatcher::getInstance()->touchEnded(1, Vec2(350, 220));
    EXPECT_EQ(title->getString(), "Play");
    // The press and the lift together gave one call, and its event is the lift: the owner is not
    // called for TouchDown.
    ASSERT_EQ(owner->controlSenders.size(), 1u);
    EXPECT_EQ(owner->controlSenders[0], button);
    EXPECT_EQ(owner->controlEvents[0], ControlEvent::TouchUpInside);
}

} // namespace
