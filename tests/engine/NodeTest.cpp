#include "EngineFixture.h"
#include "action/Actions.h"
#include "base/AutoreleasePool.h"
#include "platform/ShaderCache.h"
#include "scene/Layer.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

using eng::Node;
using eng::RefPtr;
using eng::Vec2;

namespace {

class NodeTest : public testsupport::EngineFixture {
protected:
    // The shader programs a sprite takes are made before the leak count starts.
    void SetUp() override {
        eng::ShaderCache::getInstance()->reset();
        EngineFixture::SetUp();
    }
};

// Records its stage events into a shared journal.
class Probe : public Node {
public:
    // The new probe is autoreleased, so the caller must have it retained by a RefPtr or a parent.
    // The journal is only borrowed and has to outlive every probe that writes to it.
    static Probe* create(std::vector<std::string>* journal, const std::string& name) {
        auto* p = new Probe(journal);
        p->setName(name);
        p->autorelease();
        return p;
    }
    void onEnter() override {
        // The entry is written before the base call, which passes the event on to the children, so
        // a parent's line comes ahead of its children's lines.
        m_journal->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        m_journal->push_back("exit " + getName());
        Node::onExit();
    }

private:
    explicit Probe(std::vector<std::string>* journal) : m_journal(journal) {}
    std::vector<std::string>* m_journal;
};

// Records every stage event and clean-up, as "<event> <name>".
class Journal : public Node {
public:
    static Journal* create(std::vector<std::string>* journal, const std::string& name) {
        auto* j = new Journal(journal);
        j->setName(name);
        j->autorelease();
        return j;
    }
    void onEnter() override {
        note("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("leaving");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Node::cleanup();
    }

private:
    explicit Journal(std::vector<std::string>* journal) : m_journal(journal) {}
    void note(const char* event) { m_journal->push_back(std::string(event) + " " + getName()); }
    std::vector<std::string>* m_journal;
};

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Joins the child names in their stored order without sorting them, so a wrong order inside the
// parent shows up in the string. One-letter names keep the result unambiguous.
std::string order(const Node* parent) {
    std::string s;
    for (const auto& c : parent->getChildren()) s += c->getName();
    return s;
}

// Compares with a tolerance because rotation and inverse transforms leave small rounding errors in
// the floats.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

} // namespace

TEST_F(NodeTest, EqualZKeepsInsertionOrderAndReorderGoesLastAmongEquals) {
    RefPtr<Node> parent = Node::create();
    const struct { const char* name; int z; } adds[] = {{"a", 0}, {"b", 1}, {"c", 0}, {"d", -1}, {"e", 1}, {"f", 0}};
    for (const auto& add : adds) {
        Node* n = Node::create();
        n->setName(add.name);
        parent->addChild(n, add.z);
    }
    // By z the groups are d at -1, then a, c, f at 0, then b, e at 1, each group in the order it
    // was added.
    EXPECT_EQ(order(parent), "dacfbe");
    // The z stays 0, yet a moves behind c and f: reordering counts as a fresh insertion among
    // equals.
    parent->reorderChild(parent->getChildByName("a"), 0);
    EXPECT_EQ(order(parent), "dcfabe");
    // setZOrder has to re-sort the parent too: e leaves the group at 1 and lands after d, which
    // was already at -1.
    parent->getChildByName("e")->setZOrder(-1);
    EXPECT_EQ(order(parent), "decfab");
    EXPECT_EQ(parent->getChildByName("e")->getZOrder(), -1);
}

TEST_F(NodeTest, TagsNamesAndRemovalByTag) {
    RefPtr<Node> parent = Node::create();
    Node* a = Node::create();
    parent->addChild(a, 0, 7);
    Node* b = Node::create();
    b->setName("b");
    parent->addChild(b);
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // Only the tagged child goes; b, added without a tag, stays. From here on a is not
    // dereferenced, since the parent has given up its reference.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST_F(NodeTest, AddingTwiceOrToItselfIsRefusedWithACheck) {
    testsupport::LogCapture log;
    RefPtr<Node> p1 = Node::create();
    RefPtr<Node> p2 = Node::create();
    Node* child = Node::create();
    p1->addChild(child);
    // The first refusal: the child already has a parent and must not be moved silently. The
    // second, below, is a node added to itself. Each logs one failed check and leaves the tree
    // unchanged, which makes the count of 2.
    p2->addChild(child);
    p1->addChild(p1);
    EXPECT_EQ(child->getParent(), p1.get());
    EXPECT_EQ(p2->getChildrenCount(), 0u);
    EXPECT_EQ(p1->getChildrenCount(), 1u);
    EXPECT_EQ(log.count("Assert failed"), 2);
}

TEST_F(NodeTest, StageEventsReachTheWholeSubtreeAndLateChildrenEnterAtOnce) {
    std::vector<std::string> journal;
    RefPtr<Probe> a = Probe::create(&journal, "a");
    a->addChild(Probe::create(&journal, "b"));
    // Building a tree off the stage sends no events; they start when the root is added to the
    // running scene.
    EXPECT_TRUE(journal.empty());
    eng::Scene* scene = runScene();
    scene->addChild(a);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter a", "enter b"}));
    EXPECT_TRUE(a->getChildByName("b")->isRunning());
    // The parent is already running, so the new child enters within addChild, with no frame
    // needed.
    a->addChild(Probe::create(&journal, "c"));
    EXPECT_EQ(journal.back(), "enter c");
    journal.clear();
    // The exit order is parent first, as on entry, and includes the late child. The RefPtr keeps a
    // alive, and with it the children asked about below.
    a->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit a", "exit b", "exit c"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(a->getChildByName("c")->isRunning());
}

TEST_F(NodeTest, ChildRemovingItsSiblingOnEnterIsSafe) {
    // Removes a sibling from inside onEnter, while the parent may still be walking its children to
    // send them the same event.
    struct Remover : Node {
        Node* victim = nullptr;
        void onEnter() override {
            Node::onEnter();
            if (victim) victim->removeFromParent();
        }
    };
    // Short lists of children are walked from a copy on the stack, long ones from the heap.
    eng::Scene* scene = runScene();
    // With the remover and the victim the list holds 2 children in the first round and 8 in the
    // second, so both ways of copying are used.
    for (int others : {0, 6}) {
        SCOPED_TRACE(others);
        RefPtr<Node> parent = Node::create();
        auto* remover = new Remover();
        remover->autorelease();
        Node* victim = Node::create();
        remover->victim = victim;
        parent->addChild(remover);
        for (int i = 0; i < others; ++i) parent->addChild(Node::create());
        // The victim is added last, so the walk has not reached it when it is removed. It must
        // then be skipped, which the final isRunning() check shows.
        parent->addChild(victim);
        scene->addChild(parent);
        EXPECT_EQ(parent->getChildrenCount(), 1u + others);
        for (const auto& child : parent->getChildren()) EXPECT_TRUE(child->isRunning());
        EXPECT_FALSE(victim->isRunning());
    }
}

TEST_F(NodeTest, TransformsPlaceAnchorPositionScaleAndClockwiseRotation) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(eng::Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 300);
    // The anchor lands on the position.
    expectNear(n->convertToWorldSpace(Vec2(50, 25)), Vec2(200, 300));
    // The point (60, 25) lies 10 to the right of the anchor at (50, 25). A clockwise quarter turn
    // makes that 10 downwards, so y goes from 300 to 290.
    n->setRotation(90);
    // Clockwise: the node's +x axis points down in the parent.
    expectNear(n->convertToWorldSpace(Vec2(60, 25)), Vec2(200, 290));
    // Rotation is cleared so that the corner follows from scale alone: the anchor offset (50, 25)
    // becomes (100, 75), and (200, 300) minus that is (100, 225). The box measures 100 * 2 by 50 *
    // 3.
    n->setRotation(0);
    n->setScaleX(2);
    n->setScaleY(3);
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 225));
    eng::Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 100, 1e-3);
    EXPECT_NEAR(box.origin.y, 225, 1e-3);
    EXPECT_NEAR(box.size.width, 200, 1e-3);
    EXPECT_NEAR(box.size.height, 150, 1e-3);
}

TEST_F(NodeTest, WorldAndNodeConversionsRoundTripThroughNestedTransforms) {
    struct Case {
        float rotation, scaleX, scaleY, ax, ay;
    };
    // The cases go from no rotation or scale to uneven scale and off-centre anchors. The root
    // turns by half the child's angle, so the third case nests -45 degrees inside -22.5, under a
    // further scale of 1.5.
    const Case cases[] = {{0, 1, 1, 0, 0}, {30, 1, 1, 0.5f, 0.5f}, {-45, 2, 0.5f, 1, 0}, {135, 0.6f, 0.6f, 0.25f, 0.75f}};
    for (const Case& c : cases) {
        RefPtr<Node> root = Node::create();
        root->setPosition(10, 20);
        root->setRotation(c.rotation * 0.5f);
        root->setScale(1.5f);
        Node* child = Node::create();
        child->setContentSize(eng::Size(80, 40));
        child->setAnchorPoint(Vec2(c.ax, c.ay));
        child->setPosition(33, -12);
        child->setRotation(c.rotation);
        child->setScaleX(c.scaleX);
        child->setScaleY(c.scaleY);
        root->addChild(child);
        for (Vec2 p : {Vec2(0, 0), Vec2(5, 7), Vec2(-40, 100)}) {
            expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
            // The AR variants measure from the anchor point instead of the node's corner, so they
            // need a round trip of their own.
            expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p)), p);
        }
        // The anchor point is where the position says, in the parent's space.
        expectNear(root->convertToNodeSpace(child->convertToWorldSpaceAR(Vec2(0, 0))), Vec2(33, -12));
    }
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    parent->setOpacity(128);
    // The parent's opacity has no effect until cascading is enabled on the parent itself.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. Enabling the flag
    // updates the children at once.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255); // child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // With the parent back at 255 the child shows its own 128 again, and the grandchild, still
    // cascaded from it, follows.
    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    // Leaving the parent drops its share of the displayed value, while the node's own opacity was
    // never altered.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(eng::Color3B(255, 0, 128));
    Node* tinted = Node::create();
    tinted->setColor(eng::Color3B(255, 255, 255));
    // The child is added after the colour was set, so addChild itself has to apply the cascade.
    parent->addChild(tinted);
    EXPECT_EQ(tinted->getDisplayedColor(), eng::Color3B(255, 0, 128));
    EXPECT_EQ(tinted->getColor(), eng::Color3B(255, 255, 255));
}

// The actions of a node deep in a tree whose other nodes never ran one follow the tree.
TEST_F(NodeTest, ActionsOfAChildPauseResumeAndStopWithItsTree) {
    eng::Scene* scene = runScene();
    RefPtr<Node> tree = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    tree->addChild(middle);
    middle->addChild(leaf);
    leaf->runAction(eng::MoveBy::create(1.0f, Vec2(60, 0)));  // waits: not on the stage
    frames(3);
    EXPECT_EQ(leaf->getPositionX(), 0);
    scene->addChild(tree);
    frames(6);
    const float moved = leaf->getPositionX();
    EXPECT_GT(moved, 0);
    // Without cleanup the action is paused, not stopped: the position freezes but the action still
    // counts as running.
    tree->removeFromParentAndCleanup(false);
    frames(6);
    EXPECT_EQ(leaf->getPositionX(), moved);
    EXPECT_EQ(leaf->getNumberOfRunningActions(), 1u);
    // Coming back on stage resumes the same action from where it was paused.
    scene->addChild(tree);
    frames(6);
    EXPECT_GT(leaf->getPositionX(), moved);
    // The default removal cleans up the whole subtree, so the action two levels down is gone too.
    tree->removeFromParent();
    EXPECT_EQ(leaf->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(middle->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeTest, RemovalWithCleanupStopsSchedulesButWithoutCleanupOnlyPauses) {
    eng::Scene* scene = runScene();
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> cleaned = Node::create();
    int keptCalls = 0, cleanedCalls = 0;
    scene->addChild(kept);
    scene->addChild(cleaned);
    // Both nodes use the same key, so each schedule must belong to its own node for the results to
    // differ.
    kept->schedule([&](float) { ++keptCalls; }, "tick");
    cleaned->schedule([&](float) { ++cleanedCalls; }, "tick");
    frames(2);
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParent();
    frames(2);
    EXPECT_EQ(keptCalls, 2);
    EXPECT_EQ(cleanedCalls, 2);
    EXPECT_TRUE(kept->isScheduled("tick"));
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    // The kept schedule resumes without being set again, and one frame adds one call to the two
    // made before.
    scene->addChild(kept);
    frames(1);
    EXPECT_EQ(keptCalls, 3);
}

// Plain nodes between nodes with stage code of their own change nothing of the order in which
// those see their events: every node of the tree gets each event before any gets the next.
TEST_F(NodeTest, EventsReachNodesWithStageCodeInTreeOrderThroughPlainNodes) {
    std::vector<std::string> journal;
    eng::Scene* scene = runScene();
    RefPtr<Node> root = named("root");
    Node* plain = named("plain");
    root->addChild(plain);
    plain->addChild(Journal::create(&journal, "a"));
    Node* deep = named("deep");
    plain->addChild(deep);
    deep->addChild(Journal::create(&journal, "b"));
    scene->addChild(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter a", "enter b", "entered a", "entered b"}));
    journal.clear();
    root->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving a", "leaving b", "exit a", "exit b", "cleanup a",
                                                 "cleanup b"}));
    for (Node* n : {root.get(), plain, deep}) EXPECT_FALSE(n->isRunning());

    // A node with stage code put into a plain tree already on the stage, then taken out
    // again: the tree leaves as it should in both states.
    journal.clear();
    RefPtr<Node> tree = named("tree");
    Node* leaf = named("leaf");
    tree->addChild(leaf);
    scene->addChild(tree);
    RefPtr<Journal> late = Journal::create(&journal, "late");
    leaf->addChild(late);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter late", "entered late"}));
    journal.clear();
    tree->removeFromParentAndCleanup(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving late", "exit late"}));
    scene->addChild(tree);
    late->removeFromParentAndCleanup(false);
    journal.clear();
    leaf->addChild(Journal::create(&journal, "other"));
    tree->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter other", "entered other", "leaving other", "exit other",
                                                 "cleanup other"}));
    EXPECT_FALSE(leaf->isRunning());
}

// Taking a plain tree off the stage with and without cleanup, and putting it back, treats the
// actions and schedules of every node of it as the separate events would: for a tree whose
// root runs an action itself, and for one whose top nodes run nothing, with what runs two and
// three levels down beside nodes that run nothing and have no children.
TEST_F(NodeTest, PlainTreeLeavesAndEntersWithItsActionsAndSchedules) {
    eng::Scene* scene = runScene();
    for (bool rootActs : {true, false}) {
        for (bool cleanup : {false, true}) {
            SCOPED_TRACE(testing::Message() << "root acts " << rootActs << ", cleanup " << cleanup);
            RefPtr<Node> root = Node::create();
            Node* moving = Node::create();
            eng::Sprite* ticking = eng::Sprite::create();
            std::vector<const Node*> all = {root.get(), moving, ticking};
            if (rootActs) {
                root->addChild(moving);
                moving->addChild(ticking);
            } else {
                Node* idle = Node::create();
                Node* bare = Node::create();
                Node* inner = Node::create();
                root->addChild(idle);
                idle->addChild(moving);
                idle->addChild(bare);
                idle->addChild(inner);
                inner->addChild(ticking);
                all.insert(all.end(), {idle, bare, inner});
            }
            int ticks = 0;
            scene->addChild(root);
            for (const Node* n : all) EXPECT_TRUE(n->isRunning());
            moving->runAction(eng::MoveBy::create(1.0f, Vec2(60, 0)));
            if (rootActs) root->runAction(eng::RotateBy::create(1.0f, 90.0f));
            ticking->schedule([&](float) { ++ticks; }, "tick");
            frames(3);
            EXPECT_EQ(ticks, 3);
            const float moved = moving->getPositionX();
            root->removeFromParentAndCleanup(cleanup);
            for (const Node* n : all) EXPECT_FALSE(n->isRunning());
            frames(3);
            EXPECT_EQ(ticks, 3);
            EXPECT_EQ(moving->getPositionX(), moved);
            EXPECT_EQ(moving->getNumberOfRunningActions(), cleanup ? 0u : 1u);
            EXPECT_EQ(root->getNumberOfRunningActions(), rootActs && !cleanup ? 1u : 0u);
            EXPECT_EQ(ticking->isScheduled("tick"), !cleanup);
            scene->addChild(root);
            for (const Node* n : all) EXPECT_TRUE(n->isRunning());
            frames(2);
            EXPECT_EQ(ticks, cleanup ? 3 : 5);
            if (cleanup) {
                EXPECT_EQ(moving->getPositionX(), moved);
            } else {
                EXPECT_GT(moving->getPositionX(), moved);
            }
            root->removeFromParent();
        }
    }
}

// Removing children anywhere in the list and adding them between others keeps the z order,
// the order of arrival among equal z, and every reference where it belongs.
TEST_F(NodeTest, ChildOrderAndReferencesHoldThroughRemovalsAndInsertions) {
    RefPtr<Node> parent = Node::create();
    std::vector<RefPtr<Node>> held;
    const struct { const char* name; int z; } adds[] = {{"a", 0}, {"b", 1}, {"c", 0}, {"d", 2}, {"e", 1}, {"f", 0}};
    for (const auto& add : adds) {
        held.push_back(named(add.name));
        parent->addChild(held.back(), add.z);
    }
    ASSERT_EQ(order(parent), "acfbed");
    const struct { const char* remove; const char* add; int z; const char* after; } steps[] = {
        {"a", "g", 0, "cfgbed"},  // first out, a new one last among z 0
        {"b", "h", 1, "cfgehd"},  // from the middle
        {"d", "i", -1, "icfgeh"}, // last out, a new one first
        {"g", "j", 1, "icfehj"},
        {"h", "k", 0, "icfkej"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        Node* gone = parent->getChildByName(step.remove);
        ASSERT_NE(gone, nullptr);
        parent->removeChild(gone);
        EXPECT_EQ(gone->getParent(), nullptr);
        held.push_back(named(step.add));
        parent->addChild(held.back(), step.z);
        EXPECT_EQ(order(parent), step.after);
    }
    parent->reorderChild(parent->getChildByName("c"), 0);
    EXPECT_EQ(order(parent), "ifkcej");
    // Each child is held by the list and by the test; the removed ones by the test alone.
    eng::AutoreleasePool::current().clear();
    for (const auto& node : held) {
        EXPECT_EQ(node->getReferenceCount(), node->getParent() ? 2u : 1u) << node->getName();
    }
    parent->removeAllChildren();
    for (const auto& node : held) EXPECT_EQ(node->getReferenceCount(), 1u) << node->getName();
}

// A child is found for removal wherever it stands: among many siblings of equal z, after
// being moved to another z, first or last of its z; a node that is not a child (another
// parent's, or none's) is left alone and so are the children.
TEST_F(NodeTest, RemovalFindsEachChildAmongManyAndIgnoresStrangers) {
    RefPtr<Node> parent = Node::create(), other = Node::create();
    const std::string names = "abcdefghijklmnop";
    for (size_t i = 0; i < names.size(); ++i) parent->addChild(named(std::string(1, names[i])), i % 5 == 0 ? 2 : 1);
    ASSERT_EQ(order(parent), "bcdeghijlmnoafkp");
    parent->getChildByName("c")->setZOrder(2);   // last of z 2 now
    parent->getChildByName("k")->setZOrder(1);   // last of z 1
    parent->reorderChild(parent->getChildByName("e"), 0);
    ASSERT_EQ(order(parent), "ebdghijlmnokafpc");
    RefPtr<Node> stranger = named("x"), elsewhere = named("y");
    other->addChild(elsewhere, 1);
    parent->removeChild(stranger);
    parent->removeChild(elsewhere);
    EXPECT_EQ(elsewhere->getParent(), other.get());
    EXPECT_EQ(order(parent), "ebdghijlmnokafpc");
    std::string left = order(parent);
    for (const char name : std::string("kcejpaobfdnmhgil")) {
        SCOPED_TRACE(std::string(1, name));
        Node* gone = parent->getChildByName(std::string(1, name));
        ASSERT_NE(gone, nullptr);
        gone->removeFromParent();
        EXPECT_EQ(gone->getParent(), nullptr);
        left.erase(left.find(name), 1);
        EXPECT_EQ(order(parent), left);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// A removed child shows its own opacity and colour again, and its cascading subtree with
// it, whether its parent cascades at the time of removal, stopped cascading before, or never
// did.
TEST_F(NodeTest, RemovedChildShowsItsOwnOpacityAndColourWhateverItsParentDid) {
    enum Parent { CASCADES, STOPPED, NEVER };
    for (const Parent kind : {CASCADES, STOPPED, NEVER}) {
        SCOPED_TRACE(kind);
        RefPtr<Node> parent = Node::create();
        RefPtr<Node> child = Node::create();
        Node* grandchild = Node::create();
        parent->setOpacity(128);
        parent->setColor(eng::Color3B(255, 0, 128));
        child->setOpacity(200);
        child->setColor(eng::Color3B(128, 255, 255));
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        child->addChild(grandchild);
        grandchild->setOpacity(102);
        parent->addChild(child);
        if (kind != NEVER) {
            parent->setCascadeOpacityEnabled(true);
            parent->setCascadeColorEnabled(true);
            EXPECT_EQ(child->getDisplayedOpacity(), 100);
            EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 0, 128));
        }
        if (kind == STOPPED) {
            parent->setCascadeOpacityEnabled(false);
            parent->setCascadeColorEnabled(false);
        }
        child->removeFromParent();
        EXPECT_EQ(child->getDisplayedOpacity(), 200);
        EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 255, 255));
        EXPECT_EQ(grandchild->getDisplayedOpacity(), 80);
        EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 255, 255));
    }
}

// A child added to a parent that does not cascade shows its own opacity and colour, and its
// cascading subtree with it: whether it comes new, or from a cascading parent that went
// away under it (and so still shows what that parent passed).
TEST_F(NodeTest, ChildAddedUnderAParentThatDoesNotCascadeShowsItsOwnValues) {
    for (const bool orphaned : {false, true}) {
        SCOPED_TRACE(orphaned);
        RefPtr<Node> child = Node::create();
        Node* grandchild = Node::create();
        child->setOpacity(200);
        child->setColor(eng::Color3B(128, 255, 255));
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        child->addChild(grandchild);
        grandchild->setOpacity(102);
        if (orphaned) {
            Node* gone = Node::create();
            gone->setOpacity(128);
            gone->setColor(eng::Color3B(255, 0, 128));
            gone->setCascadeOpacityEnabled(true);
            gone->setCascadeColorEnabled(true);
            gone->addChild(child);
            ASSERT_EQ(child->getDisplayedOpacity(), 100);
            ASSERT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 0, 128));
            eng::AutoreleasePool::current().clear(); // frees `gone`: the child has no parent now
            ASSERT_EQ(child->getParent(), nullptr);
        }
        RefPtr<Node> parent = Node::create();
        parent->setOpacity(128);
        parent->addChild(child);
        EXPECT_EQ(child->getDisplayedOpacity(), 200);
        EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 255, 255));
        EXPECT_EQ(grandchild->getDisplayedOpacity(), 80);
        EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 255, 255));
    }
}
