// The layout reader: node properties, member binding, callbacks, custom classes and
// properties, included files, and damaged files.
#include "LayoutTestSupport.h"

#include "layout/Menu.h"
#include "layout/MenuItem.h"
#include "scene/LayerColor.h"

#include <fstream>
#include <sstream>

using namespace eng;
using testsupport::LogCapture;
using testsupport::TestDialog;
using testsupport::TestStar;

namespace {

// An owner object that binds one member and resolves one callback of its own.
class Owner : public Ref, public MemberVariableAssigner, public SelectorResolver {
  public:
    // Refusing other targets matters because the reader also offers members that belong to the
    // root. Returning true means the member is taken; false leaves it for another assigner or for
    // the failed check.
    bool onAssignMember(Ref* target, const char* name, Node* node) override {
        if (target != this)
            return false;
        // The names are C strings, so they are compared by content; == would compare addresses.
        if (std::strcmp(name, "m_pOwnerThing") == 0 || std::strcmp(name, "m_pItem") == 0) {
            bound[name] = node;
            return true;
        }
        return false;
    }
    MenuCallback onResolveMenuSelector(Ref* target, const char* name) override {
        // The callback holds a bare pointer to this owner, so it must not run after the owner is
        // gone. Checking the target keeps the owner from answering for callbacks meant for the
        // root.
        if (target == this && (std::strcmp(name, "onOwnerPressed") == 0 || std::strcmp(name, "onPlay") == 0))
            return [this](Ref*) { ++presses; };
        // An empty callback tells the reader that the name was not resolved here.
        return nullptr;
    }
    // The map holds references, so bound nodes stay alive as long as the owner or until their
    // entry is replaced.
    std::map<std::string, RefPtr<Node>> bound;
    int presses = 0;
};

// Reads the file's bytes unchanged. A file that cannot be opened gives an empty string rather than
// an error, so a caller that depends on the content has to check it.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(ZELVO_TEST_FIXTURES) + "/layout/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Searching backwards from position 0 can match only at the very start of a line, so a line that
// merely contains the prefix further in is not counted.
int countStarting(const LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : log.lines())
        if (l.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

class LayoutReaderTest : public testsupport::LayoutFixture {};

TEST_F(LayoutReaderTest, BuildsTheTreeWithItsPropertiesAndBindsMembers) {
    LogCapture log;
    // A new object starts with one reference and RefPtr adds its own. Without the release the
    // count would stop at one when the RefPtr goes, and the owner would never be freed.
    RefPtr<Owner> owner(new Owner());
    owner->release(); // RefPtr keeps the only reference
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    // The size given here is what the root's own percentages are taken of; children take theirs of
    // their parent.
    RefPtr<Node> root = reader->readNodeGraphFromFile("dialog.ccbi", owner.get(), Size(640, 960));
    ASSERT_TRUE(root);
    // The message is evaluated only when the check fails, and then the log has at least one line
    // for front() to return.
    EXPECT_FALSE(log.contains("Assert failed")) << log.lines().front();
    EXPECT_FALSE(log.contains("LAYOUT"));

    // The cast proves that the root was made by the custom class's loader. Later tests rely on
    // this and use static_cast for the same file.
    auto* dialog = dynamic_cast<TestDialog*>(root.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentSize(), Size(640, 960));
    // Members of the root arrive in the order their nodes complete (children first).
    EXPECT_EQ(dialog->order,
              (std::vector<std::string>{"m_pShade", "m_pCorner", "m_pCloseItem", "m_pContentNode"}));
    EXPECT_TRUE(dialog->loadedSelf);
    EXPECT_EQ(dialog->membersAtLoad, 4u); // every member is bound before the root hears it is loaded
    // The manager is already available when the root hears that it is loaded, so a root may start
    // a sequence from that call.
    EXPECT_EQ(dialog->managerAtLoad, reader->getAnimationManager());
    EXPECT_EQ(AnimationManager::forNode(root.get()), reader->getAnimationManager());

    Node* shade = dialog->members["m_pShade"].get();
    ASSERT_NE(dynamic_cast<LayerColor*>(shade), nullptr);
    EXPECT_EQ(shade->getContentSize(), Size(640, 480)); // "100%", "50%" of the root
    EXPECT_EQ(shade->getColor(), Color3B(0, 0, 40));
    EXPECT_EQ(shade->getOpacity(), 128);
    EXPECT_EQ(shade->getZOrder(), -1);

    Node* content = dialog->members["m_pContentNode"].get();
    EXPECT_EQ(content->getName(), "content");
    EXPECT_EQ(content->getPosition(), Vec2(320, 480));
    EXPECT_EQ(content->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(content->getContentSize(), Size(400, 300));
    EXPECT_FLOAT_EQ(content->getRotation(), 30);
    EXPECT_EQ(content->getTag(), 12);
    EXPECT_EQ(content->getZOrder(), 3);
    EXPECT_TRUE(content->isCascadeOpacityEnabled());
    EXPECT_EQ(content->getParent(), root.get());
    EXPECT_EQ(root->getChildByTag(12), content);
    // z orders the children: the shade (-1) first, the content (3) after the owner's node (0).
    ASSERT_EQ(root->getChildrenCount(), 3u);
    EXPECT_EQ(root->getChildren()[0].get(), shade);
    EXPECT_EQ(root->getChildren()[2].get(), content);

    // Offsets from the top right corner of the parent point inwards.
    Node* corner = dialog->members["m_pCorner"].get();
    // The content node is 400 by 300, so 390, 280 lies 10 to the left of and 20 below its top
    // right corner.
    EXPECT_EQ(corner->getPosition(), Vec2(390, 280));
    Node* hidden = content->getChildByName("hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(hidden->getOpacity(), 40);

    // The owner took its member; custom properties reached the root in name order.
    ASSERT_EQ(owner->bound.count("m_pOwnerThing"), 1u);
    // The count is checked first because operator[] adds an empty entry for a missing name, and
    // using that entry would dereference null.
    EXPECT_EQ(owner->bound["m_pOwnerThing"]->getName(), "ownerThing");
    ASSERT_EQ(dialog->custom.size(), 3u);
    EXPECT_EQ(dialog->custom["level"].asInt(), 7);
    EXPECT_EQ(dialog->custom["title"].asString(), "Level 7");
    EXPECT_TRUE(dialog->custom["boss"].asBool());
}

// The same file holds one item whose callback belongs to the root and one whose callback belongs
// to the owner. Activating them in turn shows that each press reaches its own target.
TEST_F(LayoutReaderTest, ResolvesMenuCallbacksOfRootAndOwner) {
    LogCapture log;
    RefPtr<Owner> owner(new Owner());
    owner->release();
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    // The owner must be given at read time, since callbacks are resolved while the tree is built
    // and not when an item is pressed.
    RefPtr<Node> root = reader->readNodeGraphFromFile("dialog.ccbi", owner.get());
    ASSERT_TRUE(root);
    auto* dialog = static_cast<TestDialog*>(root.get());

    auto* close = dynamic_cast<MenuItem*>(dialog->members["m_pCloseItem"].get());
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->getCallback());
    close->activate();
    ASSERT_EQ(dialog->cancelSenders.size(), 1u);
    EXPECT_EQ(dialog->cancelSenders[0], close); // the item is the sender

    Node* menu = dialog->members["m_pContentNode"]->getChildByName("menu");
    ASSERT_NE(menu, nullptr);
    auto* ownerItem = dynamic_cast<MenuItem*>(menu->getChildByName("ownerItem"));
    ASSERT_NE(ownerItem, nullptr);
    ownerItem->activate();
    EXPECT_EQ(owner->presses, 1);
    // Still the one sender from the close item: the owner's press did not reach the root as well.
    EXPECT_EQ(dialog->cancelSenders.size(), 1u);
}

TEST_F(LayoutReaderTest, MemberOrCallbackNobodyTakesFailsTheCheckAndLoadingGoesOn) {
    LogCapture log;
    // No reader-wide assigner or resolver is given, so a name that the root refuses has nobody
    // left to take it.
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root = reader->readNodeGraphFromFile("missing_member.ccbi");
    ASSERT_TRUE(root);
    EXPECT_TRUE(
        log.contains("Assert failed: LAYOUT: member \"m_pNobodyWantsMe\" of \"missing_member.ccbi\""));
    EXPECT_TRUE(log.contains("Assert failed: LAYOUT: menu callback \"onNoSuchCallback\""));
    // One failure for the member and one for the callback. An exact count also shows that the
    // names which were taken caused no failure.
    EXPECT_EQ(log.count("Assert failed"), 2);
    // The check names where it failed, and the members after the missing one are still bound.
    EXPECT_TRUE(log.contains("engine/layout/LayoutReader function:"));
    auto* dialog = static_cast<TestDialog*>(root.get());
    EXPECT_EQ(dialog->order, (std::vector<std::string>{"m_pContentNode", "m_pCorner"}));
    // The nodes themselves are built and attached even where their member or callback found no
    // taker.
    EXPECT_EQ(root->getChildrenCount(), 4u);
}

TEST_F(LayoutReaderTest, OwnerMembersWithoutAnOwnerFailTheCheck) {
    LogCapture log;
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    // With no owner, names marked for the owner fail the check instead of being offered to the
    // root, and the root is still returned.
    RefPtr<Node> root = reader->readNodeGraphFromFile("dialog.ccbi", nullptr);
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.contains(
        "Assert failed: LAYOUT: member \"m_pOwnerThing\" of \"dialog.ccbi\" not bound by its owner"));
    EXPECT_TRUE(log.contains("Assert failed: LAYOUT: menu callback \"onOwnerPressed\""));
}

// A reader-wide assigner and resolver answer what the targets do not.
TEST_F(LayoutReaderTest, ReaderAssignerAndResolverStandInForTheTargets) {
    // Accepts every name and records it, so the recorded lists show exactly which requests got
    // past the targets.
    struct Fallback : MemberVariableAssigner, SelectorResolver {
        bool onAssignMember(Ref* target, const char* name, Node*) override {
            names.push_back(name);
            targets.push_back(target);
            return true;
        }
        MenuCallback onResolveMenuSelector(Ref*, const char* name) override {
            callbacks.push_back(name);
            // Any non-empty callback counts as resolved, even one that does nothing.
            return [](Ref*) {};
        }
        std::vector<std::string> names, callbacks;
        std::vector<Ref*> targets;
    } fallback;
    LogCapture log;
    // The reader is given bare pointers. The fallback is declared earlier in this function and is
    // therefore destroyed after the reader.
    RefPtr<LayoutReader> reader = LayoutReader::create(library(), &fallback, &fallback);
    RefPtr<Node> root = reader->readNodeGraphFromFile("missing_member.ccbi");
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.contains("Assert failed"));
    // The root's own members are absent from the list because the target is asked first and its
    // answer ends the search.
    EXPECT_EQ(fallback.names, (std::vector<std::string>{"m_pNobodyWantsMe"}));
    // The fallback is told whose member it is: the target passed is the root, not the fallback
    // itself.
    EXPECT_EQ(fallback.targets, (std::vector<Ref*>{root.get()}));
    EXPECT_EQ(fallback.callbacks, (std::vector<std::string>{"onNoSuchCallback"}));
}

TEST_F(LayoutReaderTest, CustomClassComesFromItsLoaderAndAnUnknownClassFromItsBase) {
    LogCapture log;
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root = reader->readNodeGraphFromFile("unknown_class.ccbi");
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.contains("Assert failed: LAYOUT: no loader registered for class \"NotRegistered\""));
    EXPECT_TRUE(log.contains("Assert failed: LAYOUT: no loader registered for class \"AlsoNotRegistered\""));
    // A plain node takes no custom property.
    EXPECT_TRUE(log.contains("Assert failed: LAYOUT: custom property \"speed\" of a \"AlsoNotRegistered\""));
    // Two unknown classes and one refused custom property make three. A fourth would mean that
    // falling back to the base class caused further failures.
    EXPECT_EQ(log.count("Assert failed"), 3);
    Node* stranger = root->getChildByName("stranger");
    ASSERT_NE(stranger, nullptr);
    // The fallback is the base class named by the file, here a layer, and the node's ordinary
    // properties are still applied to it.
    EXPECT_NE(dynamic_cast<Layer*>(stranger), nullptr);
    EXPECT_EQ(stranger->getPosition(), Vec2(5, 6));
    ASSERT_NE(root->getChildByName("plain"), nullptr);

    // Registering the class makes the same file build it through its loader.
    NodeLoaderLibrary* lib = library();
    // Loaders are added to the library kept in lib, and the second reader is created with that
    // same pointer so that it sees them.
    lib->registerNodeLoader("NotRegistered", testsupport::TestStarLoader::create());
    lib->registerNodeLoader("AlsoNotRegistered", testsupport::TestDialogLoader::create());
    // Lines of the first read must go, or the check for no failures below would find them.
    log.clear();
    RefPtr<LayoutReader> second = LayoutReader::create(lib);
    RefPtr<Node> again = second->readNodeGraphFromFile("unknown_class.ccbi");
    ASSERT_TRUE(again);
    EXPECT_FALSE(log.contains("Assert failed"));
    EXPECT_NE(dynamic_cast<TestStar*>(again->getChildByName("stranger")), nullptr);
    auto* plain = dynamic_cast<TestDialog*>(again->getChildByName("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->custom["speed"].asInt(), 3);
}

// The outer file places the same kind of star three times. The test first checks what reading gave
// each star, then puts the tree on the stage to show that their animations do not disturb one
// another.
TEST_F(LayoutReaderTest, IncludedFilesKeepTheirOwnRootManagerAndMembers) {
    LogCapture log;
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root = reader->readNodeGraphFromFile("stars.ccbi");
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.contains("Assert failed"));
    auto* dialog = static_cast<TestDialog*>(root.get());
    Node* container = dialog->members["m_pContentNode"].get();
    ASSERT_EQ(container->getChildrenCount(), 3u);

    for (int i = 0; i < 3; ++i) {
        auto* star = dynamic_cast<TestStar*>(container->getChildren()[static_cast<size_t>(i)].get());
        ASSERT_NE(star, nullptr);
        // The included root bound its own member...
        ASSERT_TRUE(star->container);
        EXPECT_EQ(star->container->getParent(), star);
        // ...keeps what its file says unless the including node overrides it...
        EXPECT_FLOAT_EQ(star->getScale(), 2);
        EXPECT_EQ(star->getContentSize(), Size(40, 40));
        // ...and has an animation manager of its own whose sequence plays by itself.
        AnimationManager* m = AnimationManager::forNode(star);
        ASSERT_NE(m, nullptr);
        // If the included roots shared the outer manager, starting a sequence on one star would
        // affect the others.
        EXPECT_NE(m, reader->getAnimationManager());
        EXPECT_EQ(m->getRunningSequenceName(), "idle");
    }
    EXPECT_EQ(container->getChildByName("star0")->getPosition(), Vec2(100, 0));
    EXPECT_FLOAT_EQ(container->getChildByName("star1")->getRotation(), 45);
    // This node gives no position, so the one in the included file stays; star0 and star1 show the
    // values that the including node sets.
    EXPECT_EQ(container->getChildByName("star2")->getPosition(), Vec2(1, 2)); // not overridden
    // The including node's member goes to the including file's root.
    EXPECT_EQ(dialog->members["m_pCorner"].get(), container->getChildByName("star2"));
    // Sequences of the included files stay with their own managers and are not added to the outer
    // one, which has none.
    EXPECT_TRUE(reader->getAnimationManager()->getSequenceNames().empty());

    // The included managers run independently once the tree is on the stage.
    runScene()->addChild(root.get());
    auto* star0 = static_cast<TestStar*>(container->getChildByName("star0"));
    // Starting "show" by name replaces the "idle" that this star began by itself; star0 goes on
    // with "idle".
    AnimationManager::forNode(container->getChildByName("star1"))->runAnimationsForSequenceNamed("show");
    frames(12); // 0.2 s: star0 finished "idle", star1 is at 2/3 of "show"
    EXPECT_FLOAT_EQ(star0->container->getRotation(), 90);
    // An empty name means that no sequence is running. The rotation of 90 checked above stays
    // after the sequence has ended.
    EXPECT_EQ(AnimationManager::forNode(star0)->getRunningSequenceName(), "");
    auto* star1 = static_cast<TestStar*>(container->getChildByName("star1"));
    // 255 * 2 / 3 = 170, the value after 0.2 s of a sequence that lasts 0.3 s.
    EXPECT_EQ(star1->container->getOpacity(), 170);
    EXPECT_FLOAT_EQ(star1->container->getRotation(), 0); // "show" does not turn: back to the file's value
}

TEST_F(LayoutReaderTest, IncludedFilesBindOwnerMembersToTheOwnerOfTheRead) {
    LogCapture log;
    RefPtr<Owner> owner(new Owner());
    owner->release();
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root = reader->readNodeGraphFromFile("owner_outer.ccbi", owner.get());
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.contains("Assert failed"));
    Node* part = root->getChildByName("part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getPosition(), Vec2(5, 5));
    ASSERT_EQ(owner->bound.count("m_pOwnerThing"), 1u);
    // The owner goes down into included files unchanged, unlike the root: root members inside an
    // included file belong to that file's root.
    EXPECT_EQ(owner->bound["m_pOwnerThing"].get(), part->getChildByName("inner"));
    // The including node's children join the included root after its own.
    ASSERT_EQ(part->getChildrenCount(), 3u);
    // Indices 0 and 1 are the included file's own children, "inner" and the menu, so the added
    // child comes third.
    EXPECT_EQ(part->getChildren()[2]->getName(), "extra");
    Node* menu = part->getChildren()[1].get();
    auto* press = dynamic_cast<MenuItem*>(menu->getChildByName("press"));
    ASSERT_NE(press, nullptr);
    press->activate();
    // The callback was also resolved inside the included file, so this shows that the owner is
    // passed on for callbacks as well as for members.
    EXPECT_EQ(owner->presses, 1);
}

// Each damaged file gives exactly one "LAYOUT:" line naming the file, nullptr, and no check.
TEST_F(LayoutReaderTest, DamagedFilesGiveOneLineAndNothing) {
    struct Case {
        const char* text;
        const char* expect; // part of the message
    };
    // Each text has one defect, starting with the JSON itself and going on to the root, its
    // properties, the sequences and the keyframes. Limits are tested just outside: 256 for a
    // colour part that ends at 255, or a key at time 2 in a sequence 1 long. A repeated key and
    // text after the closing brace both count as invalid JSON.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"not json at all", "not valid JSON"},
        {"[1, 2, 3]", "must be an object"},
        {"{\"root\": {\"class\": \"Node\"}}", "format version"},
        {"{\"layout\": 2, \"root\": {\"class\": \"Node\"}}", "unsupported format version"},
        {"{\"layout\": 1}", "missing 'root'"},
        {"{\"layout\": 1, \"root\": {\"name\": \"x\"}}", "without 'class'"},
        {"{\"layout\": 1, \"root\": {\"class\": 5}}", "'class'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"opacity\": 300}}", "'opacity'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"position\": [1]}}", "'position'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"position\": [\"1x%\", 2]}}", "'position'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"color\": [1, 2, 256]}}", "'color'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"size\": [-1, 2]}}", "'size'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"scale\": 1e20}}", "'scale'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"children\": {}}}", "'children'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"children\": [7]}}", "children[0]"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"custom\": {\"a\": [1]}}}", "custom property"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"tag\": 1.5}}", "'tag'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"a\": 1, \"a\": 2}}", "not valid JSON"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\"}} trailing", "not valid JSON"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Menu\", \"touchPriority\": \"low\"}}", "'touchPriority'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"MenuItem\", \"callback\": 3}}", "'callback'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"MenuItem\", \"callback\": \"a\", \"callbackOf\": \"x\"}}",
         "'callbackOf'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"LayoutFile\"}}", "'file'"},
        {"{\"layout\": 1, \"sequences\": {}, \"root\": {\"class\": \"Node\"}}", "sequences"},
        {"{\"layout\": 1, \"sequences\": [{\"duration\": 1}], \"root\": {\"class\": \"Node\"}}",
         "needs a name"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": -1}], \"root\": {\"class\": "
         "\"Node\"}}",
         "duration"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}, {\"name\": \"a\", "
         "\"duration\": 1}],"
         " \"root\": {\"class\": \"Node\"}}",
         "duplicate sequence"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1, \"autoPlay\": true},"
         " {\"name\": \"b\", \"duration\": 1, \"autoPlay\": true}], \"root\": {\"class\": \"Node\"}}",
         "more than one"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1, \"next\": \"b\"}],"
         " \"root\": {\"class\": \"Node\"}}",
         "'next'"},
        {"{\"layout\": 1, \"root\": {\"class\": \"Node\", \"animations\": {\"a\": {}}}}",
         "undeclared sequence"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"skew\": [{\"time\": 0, \"value\": 1}]}}}}",
         "not an animated property"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"opacity\": [{\"time\": 2, \"value\": 1}]}}}}",
         "after the end"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"opacity\": [{\"time\": 0.5, \"value\": 1}, {\"time\": 0.2, \"value\": "
         "1}]}}}}",
         "must not decrease"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"position\": [{\"time\": 0, \"value\": 1}]}}}}",
         "bad value for position"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"visible\": [{\"time\": 0}]}}}}",
         "without value"},
        {"{\"layout\": 1, \"sequences\": [{\"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"Node\","
         " \"animations\": {\"a\": {\"scale\": [{\"time\": 0, \"value\": 1, \"easing\": \"wobbly\"}]}}}}",
         "unknown easing"},
    };
    for (const Case& c : cases) {
        // A fresh capture and a fresh reader per case make the line count exact and keep one
        // failure from influencing the next.
        LogCapture log;
        RefPtr<LayoutReader> reader = LayoutReader::create(library());
        // The second argument is the name used in messages; the text itself comes from the first.
        Node* root = reader->readNodeGraphFromString(c.text, "case.ccbi");
        EXPECT_EQ(root, nullptr) << c.text;
        // This is an ASSERT because the next line takes the first log line, which does not exist
        // in an empty log.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        const std::string& line = log.lines()[0];
        EXPECT_EQ(line.rfind("LAYOUT: \"case.ccbi\": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.expect), std::string::npos) << c.text << " -> " << line;
        // A failed read leaves no manager behind, so a caller cannot start animations for a tree
        // that was not built.
        EXPECT_EQ(reader->getAnimationManager(), nullptr);
    }
}

TEST_F(LayoutReaderTest, BrokenFilesAndIncludesGiveOneLineNamingTheFile) {
    struct Case {
        const char* file;
        const char* expect;
    };
    // When an included file is at fault the line begins with the file that was asked for and then
    // names the included one. A file that includes itself is refused with a message too, instead
    // of being read without end.
    const Case cases[] = {
        {"no_such_layout.ccbi", "LAYOUT: \"no_such_layout.ccbi\": the file cannot be read"},
        {"broken.ccbi", "LAYOUT: \"broken.ccbi\": not valid JSON"},
        {"include_missing.ccbi", "LAYOUT: \"include_missing.ccbi\": the included file \"no_such_file.ccbi\""},
        {"include_broken.ccbi", "LAYOUT: \"include_broken.ccbi\": included \"broken.ccbi\": not valid JSON"},
        {"self_include.ccbi", "\"self_include.ccbi\" includes itself"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        RefPtr<LayoutReader> reader = LayoutReader::create(library());
        EXPECT_EQ(reader->readNodeGraphFromFile(c.file), nullptr) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        // The expected text may stand anywhere in the line, which lets the self-include case leave
        // out the beginning.
        EXPECT_NE(log.lines()[0].find(c.expect), std::string::npos) << log.lines()[0];
    }
}

// Every truncation of a valid file is refused cleanly (and nothing of it outlives the test).
TEST_F(LayoutReaderTest, EveryTruncationOfAValidFileIsRefused) {
    const std::string text = readFixture("dialog.ccbi");
    // Guards the loop below. With an empty text rfind would return npos, the largest size_t, and
    // the loop would practically not end.
    ASSERT_GT(text.size(), 100u);
    // One reader serves all the cuts and the whole text, which also shows that it can be used
    // again after a failed read.
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    // The last brace closes the outermost object, so any cut before it is incomplete. A cut after
    // it could drop nothing but trailing white space and would still be valid.
    size_t lastBrace = text.rfind('}');
    // Lengths 0, 7, 14 and so on are tried, which keeps the number of reads down while cutting
    // inside names, numbers and strings.
    for (size_t len = 0; len < lastBrace; len += 7) {
        LogCapture log;
        EXPECT_EQ(reader->readNodeGraphFromString(text.substr(0, len), "cut.ccbi"), nullptr) << len;
        EXPECT_EQ(countStarting(log, "LAYOUT: \"cut.ccbi\""), 1) << len;
        // Together with the count above this means that the one LAYOUT line is the whole output,
        // with no failed check beside it.
        EXPECT_EQ(log.lines().size(), 1u) << len;
    }
    // Without an owner this file logs failed checks for its owner's names, so the returned root is
    // tested here and not the log.
    LogCapture log;
    EXPECT_NE(reader->readNodeGraphFromString(text, "whole.ccbi"), nullptr); // the whole text is fine
}

TEST_F(LayoutReaderTest, RootPercentagesReferToTheDesignSize) {
    // Both sizes are set before the read, because percentages are turned into lengths while the
    // tree is built. No size is passed to the read, so the design size is used.
    director()->setFrameSize(Size(480, 320));
    director()->setDesignResolutionSize(480, 320, ResolutionPolicy::ShowAll);
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root =
        reader->readNodeGraphFromString("{\"layout\": 1, \"root\": {\"class\": \"Node\", \"size\": [\"50%\", "
                                        "\"100%\"], \"position\": [\"10%\", 5],"
                                        " \"positionFrom\": \"center\"}}",
                                        "pct.ccbi");
    ASSERT_TRUE(root);
    // 50% of 480 is 240 and 100% of 320 is 320.
    EXPECT_EQ(root->getContentSize(), Size(240, 320));
    // The offset starts at the centre, 240, 160. Its x is 10% of 480 = 48 and its y is the plain
    // number 5.
    EXPECT_EQ(root->getPosition(), Vec2(240 + 48, 160 + 5));
}

} // namespace

#include "layout/ControlButton.h"
#include "layout/MenuItemImage.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"
#include "scene/ParticleSystem.h"
#include "scene/Scale9Sprite.h"
#include "scene/Sprite.h"

namespace {

TEST_F(LayoutReaderTest, PictureFontAndParticleClassesTakeTheirProperties) {
    LogCapture log;
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    RefPtr<Node> root = reader->readNodeGraphFromFile("visuals.ccbi");
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.contains("Assert failed"));
    // Only the missing disabled frame is reported.
    ASSERT_EQ(log.lines().size(), 1u);
    // A missing picture for a menu item's disabled state is reported but does not stop the load,
    // so the rest of the tree can be checked.
    EXPECT_EQ(log.lines()[0], "LAYOUT: \"visuals.ccbi\": picture \"#no_such_frame\" not found");

    auto* framed = dynamic_cast<Sprite*>(root->getChildByName("framed"));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), Size(32, 32)); // the frame from the sheet the file lists
    EXPECT_TRUE(framed->isFlipY());
    auto* panel = dynamic_cast<Scale9Sprite*>(root->getChildByName("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    EXPECT_EQ(panel->getCapInsets(), Rect(8, 8, 16, 16));
    auto* score = dynamic_cast<LabelBMFont*>(root->getChildByName("score"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getString(), "AB");
    EXPECT_EQ(score->getAlignment(), TextHAlignment::CENTER);
    auto* note = dynamic_cast<LabelTTF*>(root->getChildByName("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), "Hello");
    EXPECT_EQ(note->getFontName(), "serif");
    EXPECT_FLOAT_EQ(note->getFontSize(), 30);
    EXPECT_EQ(note->getDimensions(), Size(200, 50));
    EXPECT_EQ(note->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(note->getVerticalAlignment(), TextVAlignment::BOTTOM);
    auto* burst = dynamic_cast<ParticleSystem*>(root->getChildByName("burst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getPositionType(), ParticleSystem::PositionType::Relative);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    EXPECT_FALSE(burst->isActive());
    EXPECT_FLOAT_EQ(burst->getEmissionRate(), 30);

    Node* menu = nullptr;
    // The menu is found by its type rather than by a name. The loop does not stop at a match, so
    // with several menus the last would be used.
    for (const auto& child : root->getChildren())
        if (dynamic_cast<Menu*>(child.get()))
            menu = child.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(static_cast<Menu*>(menu)->getTouchPriority(), -130);
    auto* item = dynamic_cast<MenuItemImage*>(menu->getChildByName("item"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(32, 32));
    ASSERT_NE(item->getSelectedImage(), nullptr);
    // The selected picture is 7 by 2 while the item measures 32 by 32, so the item's size does not
    // come from the selected picture.
    EXPECT_EQ(item->getSelectedImage()->getContentSize(), Size(7, 2));
    // The frame that could not be found leaves this state without an image, so code using it has
    // to allow for null.
    EXPECT_EQ(item->getDisabledImage(), nullptr);

    auto* button = dynamic_cast<ControlButton*>(root->getChildByName("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->getTouchPriority(), 5);
    EXPECT_EQ(button->getContentSize(), Size(32, 32)); // a plain background gives its size
    auto* title = dynamic_cast<LabelBMFont*>(button->getTitleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "BA");
}

// These classes cannot be built without their file or with a value they do not know, so the whole
// read fails, whereas a missing disabled picture of a menu item is merely reported.
TEST_F(LayoutReaderTest, MissingFontsNineSlicePicturesAndParticleFilesDamageTheFile) {
    const char* const cases[] = {
        "{\"layout\": 1, \"root\": {\"class\": \"LabelBMFont\", \"font\": \"nope.fnt\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"LabelBMFont\", \"font\": \"font_no_page.fnt\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"Scale9Sprite\", \"image\": \"nope.png\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"ParticleSystem\", \"file\": \"nope.json\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"ParticleSystem\", \"file\": \"particle_truncated.json\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"ControlButton\", \"title\": \"x\", \"titleFont\": "
        "\"nope.fnt\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"MenuItemImage\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"Sprite\", \"blend\": \"glow\"}}",
        "{\"layout\": 1, \"root\": {\"class\": \"LabelTTF\", \"fontSize\": 0}}",
        "{\"layout\": 1, \"root\": {\"class\": \"ControlButton\", \"events\": [\"touchSideways\"]}}",
    };
    for (const char* text : cases) {
        LogCapture log;
        RefPtr<LayoutReader> reader = LayoutReader::create(library());
        EXPECT_EQ(reader->readNodeGraphFromString(text, "assets.ccbi"), nullptr) << text;
        // Lines with this prefix are counted instead of the whole log, because the font loader
        // writes "BMFONT: " lines of its own for a bad font.
        EXPECT_EQ(countStarting(log, "LAYOUT: \"assets.ccbi\": "), 1) << text;
        // Damage in a file is reported as a plain line; failed checks are kept for names and
        // classes that the program did not provide.
        EXPECT_FALSE(log.contains("Assert failed")) << text;
    }
}

} // namespace
