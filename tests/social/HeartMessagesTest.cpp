// The heart messages dialog as the game runs it: friends' asks and gifts arrive as app
// requests of the local social network, the rows are ticked and unticked by touches, and
// accepting gives lives, answers the asks through the network and removes what it took.
#include "SocialScreenFixture.h"

#include "scene/MessageNode.h"
#include "scene/MessagePopLayer.h"
#include "scene/ScrollView.h"

#include "scene/LabelTTF.h"

using namespace socialtest;

#ifdef ZELVO_SCORE_SERVER_PROGRAM

namespace {

const std::map<std::string, std::string> GIFT = {{"sendheart", "1"}};
const std::map<std::string, std::string> ASK = {{"askheart", "1"}};

class HeartMessagesTest : public SocialScreenFixture {
  protected:
    void SetUp() override {
        SocialScreenFixture::SetUp();
        addPlayer("alice", "Alice Coral");
        const std::pair<const char*, const char*> friends[] = {{"bob", "Bob Reef"},
                                                               {"carol", "Carol Sand"},
                                                               {"dave", "Dave Deep"},
                                                               {"erin", "Erin Kelp"},
                                                               {"fred", "Fred Shell"}};
        for (const auto& [id, name] : friends) {
            addPlayer(id, name);
            befriend("alice", id);
        }
        setLives(1);
        login();
    }

    // What a friend's game sends Alice.
    void gift(const std::string& from) {
        ASSERT_FALSE(
            network()
                ->store()
                .addRequests(from, {"alice"}, 0, "I gave you one heart in zelvo story.", "Give Heart", GIFT)
                .empty());
    }
    void ask(const std::string& from) {
        ASSERT_FALSE(
            network()
                ->store()
                .addRequests(from, {"alice"}, 0, "Give me one heart in zelvo story", "Ask For Heart", ASK)
                .empty());
    }
    // The requests arrive and the dialog opens, as from the map's message button.
    MessagePopLayer* open() {
        refreshRequests();
        MessagePopLayer* dialog = MessagePopLayer::node();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        show(dialog);
        stepFrames(30); // the opening animation
        return dialog;
    }
    static std::vector<bool> ticks(MessagePopLayer* dialog) {
        std::vector<bool> out;
        for (const auto& row : dialog->getRows()) {
            EXPECT_EQ(row->getCheckedNode()->isVisible(), row->isChecked());
            out.push_back(row->isChecked());
        }
        return out;
    }
    std::vector<std::string> sendersTo(const std::string& id) {
        std::vector<std::string> out;
        for (const social::LocalRequest& r : network()->store().requestsTo(id))
            out.push_back(r.from);
        return out;
    }
    int pending() { return heartmessages::pendingCount(network()); }
};

TEST_F(HeartMessagesTest, ThreeGiftsAndTwoAsksAcceptedGiveThreeLivesAndOneAnswer) {
    gift("bob");
    ask("carol");
    gift("dave");
    ask("erin");
    gift("fred");
    // A request that is no heart message is neither listed nor taken.
    ASSERT_FALSE(
        network()->store().addRequests("bob", {"alice"}, 0, "play with me", "", {{"other", "1"}}).empty());
    eng::RefPtr<MessagePopLayer> dialog(open()); // looked at after it has closed
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getRows().size(), 5u);
    EXPECT_EQ(ticks(dialog.get()), std::vector<bool>(5, true));
    EXPECT_TRUE(dialog->getCheckAllTipNode()->isVisible());
    EXPECT_EQ(pending(), 5);

    notes.clear();
    tap(findNamed(dialog, "accept"));
    ASSERT_GE(
        stepUntil([&] { return notes.has("fb_invitefriend_success") && notes.has("fb_incomingRequest"); }),
        0);
    EXPECT_EQ(lives(), 4);
    // One answer, to both askers.
    EXPECT_EQ(notes.count("fb_invitefriend_success"), 1);
    auto* answered = dynamic_cast<social::SocialResultList*>(notes.entries()[0].object.get());
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->items(), (std::vector<std::string>{"carol", "erin"}));
    for (const char* asker : {"carol", "erin"}) {
        const std::vector<social::LocalRequest> got = network()->store().requestsTo(asker);
        ASSERT_EQ(got.size(), 1u) << asker;
        EXPECT_EQ(got[0].from, "alice");
        EXPECT_EQ(got[0].kind, 0);
        EXPECT_EQ(got[0].message, "send you one heart");
        EXPECT_EQ(got[0].title, "");
        EXPECT_EQ(got[0].data, GIFT);
    }
    for (const char* giver : {"bob", "dave", "fred"})
        EXPECT_TRUE(sendersTo(giver).empty()) << giver;
    // All five are gone from the network; the other request waits.
    const std::vector<social::LocalRequest> left = network()->store().requestsTo("alice");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].data, (std::map<std::string, std::string>{{"other", "1"}}));
    EXPECT_EQ(pending(), 0);
    // The dialog closes half a second after the tap.
    stepFrames(35);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(HeartMessagesTest, AnUntickedGiftStaysPendingAndIsCountedAfterwards) {
    gift("bob");
    ask("carol");
    gift("dave");
    MessagePopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getRows().size(), 3u);
    tap(dialog->getRows()[0].get());
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(dialog->getCheckAllTipNode()->isVisible());

    notes.clear();
    tap(findNamed(dialog, "accept"));
    ASSERT_GE(stepUntil([&] { return notes.has("fb_incomingRequest"); }), 0);
    stepFrames(35);
    EXPECT_EQ(lives(), 2);
    EXPECT_EQ(sendersTo("alice"), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(sendersTo("carol"), (std::vector<std::string>{"alice"}));
    // What the map's message counter shows after the refresh.
    EXPECT_EQ(pending(), 1);

    // The message is still there the next time, ticked again.
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getRows().size(), 1u);
    EXPECT_EQ(dialog->getRows()[0]->getRequest()->getSender()->getFBID(), "bob");
    EXPECT_EQ(ticks(dialog), std::vector<bool>{true});
}

TEST_F(HeartMessagesTest, EachMessageIsTakenOnceWhateverHappensWhileTheDialogIsOpen) {
    gift("bob");
    ask("carol");
    eng::RefPtr<MessagePopLayer> first(open());
    ASSERT_NE(first, nullptr);
    // The requests are checked again while the dialog is open (as the map's HUD does when it
    // enters), and a second dialog opened over the first accepts them.
    refreshRequests();
    MessagePopLayer* second = MessagePopLayer::node();
    ASSERT_NE(second, nullptr);
    eng::Director::getInstance()->getRunningScene()->addChild(second);
    stepFrames(30);
    notes.clear();
    tap(findNamed(second, "accept"));
    ASSERT_GE(
        stepUntil([&] { return notes.has("fb_invitefriend_success") && notes.has("fb_incomingRequest"); }),
        0);
    stepFrames(35);
    EXPECT_EQ(lives(), 2);
    EXPECT_TRUE(network()->store().requestsTo("alice").empty());
    EXPECT_EQ(sendersTo("carol"), (std::vector<std::string>{"alice"}));

    // The first dialog's rows stand for requests already taken: accepting there gives and
    // answers nothing more.
    notes.clear();
    tap(findNamed(first.get(), "accept"));
    ASSERT_GE(stepUntil([&] { return notes.has("fb_incomingRequest"); }), 0);
    stepFrames(35);
    EXPECT_EQ(lives(), 2);
    EXPECT_FALSE(notes.has("fb_invitefriend_success"));
    EXPECT_EQ(sendersTo("carol"), (std::vector<std::string>{"alice"}));
    EXPECT_EQ(first->getParent(), nullptr);
}

TEST_F(HeartMessagesTest, SelectAllFlipsEveryRowByTheTickOfTheBox) {
    gift("bob");
    ask("carol");
    gift("dave");
    MessagePopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    eng::Node* box = findNamed(dialog, "checkAll");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(dialog->getCheckAllTipNode()->isVisible());

    tap(box);
    EXPECT_EQ(ticks(dialog), std::vector<bool>(3, false));
    EXPECT_FALSE(dialog->getCheckAllTipNode()->isVisible());
    tap(box);
    EXPECT_EQ(ticks(dialog), std::vector<bool>(3, true));
    EXPECT_TRUE(dialog->getCheckAllTipNode()->isVisible());
    // With one row unticked the box is clear, so it ticks them all.
    tap(dialog->getRows()[1].get());
    EXPECT_FALSE(dialog->getCheckAllTipNode()->isVisible());
    tap(box);
    EXPECT_EQ(ticks(dialog), std::vector<bool>(3, true));
    // Ticking the last row by hand ticks the box as well.
    tap(dialog->getRows()[2].get());
    tap(dialog->getRows()[2].get());
    EXPECT_TRUE(dialog->getCheckAllTipNode()->isVisible());

    // Nothing ticked: accepting takes nothing.
    tap(box);
    notes.clear();
    tap(findNamed(dialog, "accept"));
    ASSERT_GE(stepUntil([&] { return notes.has("fb_incomingRequest"); }), 0);
    stepFrames(35);
    EXPECT_EQ(lives(), 1);
    EXPECT_EQ(sendersTo("alice"), (std::vector<std::string>{"bob", "carol", "dave"}));
    EXPECT_FALSE(notes.has("fb_invitefriend_success"));
    EXPECT_EQ(pending(), 3);
}

TEST_F(HeartMessagesTest, RowsStackFromTheTopOfTheListArea) {
    struct Case {
        int messages;
        float height;
        std::vector<float> rows;
        float offset;
    };
    // The shipped list area is 440 x 300.
    const Case cases[] = {{4, 440, {330, 220, 110, 0}, -140}, {2, 300, {190, 80}, 0}, {0, 300, {}, 0}};
    const char* senders[] = {"bob", "carol", "dave", "erin"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        for (int i = 0; i < c.messages; ++i)
            (i % 2 ? ask(senders[i]) : gift(senders[i]));
        eng::RefPtr<MessagePopLayer> dialog(open()); // looked at after it has closed
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getMsgContainer()->getContentSize().height, 300);
        EXPECT_TRUE(dialog->getMsgContainer()->isVisible());
        EXPECT_FALSE(dialog->getNoMsgContainer()->isVisible());
        EXPECT_EQ(dialog->getContentNode()->getContentSize().width, 440);
        EXPECT_EQ(dialog->getContentNode()->getContentSize().height, c.height);
        std::vector<float> ys;
        for (const auto& row : dialog->getRows()) {
            EXPECT_EQ(row->getPositionX(), 0);
            ys.push_back(row->getPositionY());
        }
        EXPECT_EQ(ys, c.rows);
        ScrollView* list = dialog->getScrollView();
        EXPECT_EQ(list->getDirection(), ScrollView::DIRECTION_VERTICAL);
        EXPECT_EQ(list->getTouchPriority(), -129);
        EXPECT_EQ(list->getContentOffset(), eng::Vec2(0, c.offset));
        // Every row ticked, and so the box (also with no rows).
        EXPECT_TRUE(dialog->getCheckAllTipNode()->isVisible());
        // Closing takes nothing.
        tap(findNamed(dialog.get(), "close"));
        stepFrames(35);
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(pending(), c.messages);
        for (const social::LocalRequest& r : network()->store().requestsTo("alice"))
            network()->store().deleteRequest(r.id, "alice");
    }
}

TEST_F(HeartMessagesTest, ATapTicksARowAndADragScrollsWithoutTicking) {
    struct Case {
        const char* name;
        std::vector<eng::Vec2> moves;
        bool flips;
    };
    const Case cases[] = {
        {"tap", {}, true},
        {"a wobble within 10 points is a tap", {{3, 3}, {6, 5}}, true},
        {"a drag up the list", {{0, 8}, {0, 16}, {0, 32}, {0, 48}}, false},
        {"a drag away and back", {{0, -20}, {0, -40}, {0, 0}}, false},
    };
    for (const char* id : {"bob", "carol", "dave", "erin"})
        gift(id);
    MessagePopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getRows().size(), 4u);
    MessageNode* row = dialog->getRows()[1].get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->getScrollView()->setContentOffset(dialog->getScrollView()->minContainerOffset());
        const bool before = row->isChecked();
        const eng::Vec2 start = centreOf(row);
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, start);
        EXPECT_TRUE(row->getSelectedBG()->isVisible());
        for (const eng::Vec2& m : c.moves)
            touches->touchMoved(1, start + m);
        touches->touchEnded(1, c.moves.empty() ? start : start + c.moves.back());
        stepFrames(1);
        EXPECT_FALSE(row->getSelectedBG()->isVisible());
        EXPECT_EQ(row->isChecked(), c.flips ? !before : before);
        EXPECT_EQ(row->getCheckedNode()->isVisible(), row->isChecked());
        stepFrames(40); // the list comes to rest
    }
}

TEST_F(HeartMessagesTest, ARowScrolledOutOfTheListIsNotTickedByATapWhereItWouldBe) {
    for (const char* id : {"bob", "carol", "dave", "erin"})
        gift(id);
    MessagePopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The list shows its top: the last row lies below the list area, under the select-all
    // line of the dialog, hidden by the clipping.
    MessageNode* hidden = dialog->getRows()[3].get();
    const eng::Vec2 where = centreOf(hidden);
    ASSERT_FALSE(dialog->getScrollView()->getViewRect().containsPoint(where));
    tapAt(where);
    EXPECT_TRUE(hidden->isChecked());
    EXPECT_FALSE(hidden->getSelectedBG()->isVisible());
    // Scrolled into view, the same row takes the tap.
    dialog->getScrollView()->setContentOffset(eng::Vec2(0, 0));
    tap(hidden);
    EXPECT_FALSE(hidden->isChecked());
}

TEST_F(HeartMessagesTest, RowsTellWhoDidWhatAndShowTheFriendsPicture) {
    // Zoe is no friend of Alice's: her row has no picture.
    addPlayer("zoe", "Zoe Wave");
    gift("bob");
    ask("carol");
    ASSERT_FALSE(network()->store().addRequests("zoe", {"alice"}, 0, "", "", GIFT).empty());
    MessagePopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    struct Row {
        const char* text;
        bool getIcon;
        size_t photos;
    };
    const Row expected[] = {{"Bob Reef\ngave you one heart!", true, 1},
                            {"Carol Sand\nasked you one heart!", false, 1},
                            {"Zoe Wave\ngave you one heart!", true, 0}};
    ASSERT_EQ(dialog->getRows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        MessageNode* row = dialog->getRows()[i].get();
        EXPECT_EQ(row->getDescriptionLabel()->getString(), expected[i].text);
        EXPECT_EQ(row->getGetHeartIcon()->isVisible(), expected[i].getIcon);
        EXPECT_EQ(row->getSendHeartIcon()->isVisible(), !expected[i].getIcon);
        EXPECT_EQ(row->getAvatarContainer()->getChildrenCount(), expected[i].photos);
        EXPECT_FALSE(row->getSelectedBG()->isVisible());
    }
    int opened = 0;
    for (const auto& call : m_audio->getCalls())
        opened += call.op == "playEffect" && call.path == "sound/PopUpBox_Open.mp3";
    EXPECT_EQ(opened, 1);
}

} // namespace

#endif
