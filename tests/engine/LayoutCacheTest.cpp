// Building from a layout file that was read before: the parsed file is shared, the tree is
// the same as from a fresh read, a changed file is read again, a damaged file keeps failing;
// and the file lookup forgets remembered paths when the search paths change.
#include "LayoutTestSupport.h"

#include "layout/LayoutDocumentCache.h"
#include "layout/MenuItem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <unistd.h>

using namespace eng;
using testsupport::LogCapture;
using testsupport::TestDialog;

namespace fs = std::filesystem;

namespace {

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(ZELVO_TEST_FIXTURES) + "/layout/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Everything a node shows and carries, its animation manager's state and its children's.
void describe(const Node* n, std::ostringstream& out, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << typeid(*n).name() << " '" << n->getName()
        << "' tag " << n->getTag() << " z " << n->getZOrder() << " pos " << n->getPosition().x << ","
        << n->getPosition().y << " size " << n->getContentSize().width << "x" << n->getContentSize().height
        << " anchor " << n->getAnchorPoint().x << "," << n->getAnchorPoint().y << " scale " << n->getScaleX()
        << "," << n->getScaleY() << " rot " << n->getRotation() << " op " << int(n->getOpacity()) << " color "
        << int(n->getColor().r) << "," << int(n->getColor().g) << "," << int(n->getColor().b) << " vis "
        << n->isVisible();
    if (AnimationManager* m = AnimationManager::forNode(n)) {
        out << " manager[";
        for (const std::string& s : m->getSequenceNames())
            out << s << ":" << m->getSequenceDuration(s) << " ";
        out << "running '" << m->getRunningSequenceName() << "' root " << (m->getRootNode() == n) << "]";
    }
    out << "\n";
    for (const auto& c : n->getChildren())
        describe(c.get(), out, depth + 1);
}

std::string describe(const Node* root) {
    std::ostringstream out;
    describe(root, out, 0);
    return out.str();
}

// Every node of a tree.
void collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (const auto& c : n->getChildren())
        collect(c.get(), out);
}

class LayoutCacheTest : public testsupport::LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        LayoutDocumentCache::getInstance().purge();
        m_dir = fs::temp_directory_path() / ("zelvo_layout_cache_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "a");
        fs::create_directories(m_dir / "b");
    }
    void TearDown() override {
        LayoutDocumentCache::getInstance().purge();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        LayoutFixture::TearDown();
    }
    fs::path m_dir;
};

// A second read of a file (and one from its text) builds the same tree with fresh nodes,
// the same bindings and callbacks, and animation managers that run the same way.
TEST_F(LayoutCacheTest, ACachedReadBuildsTheSameTreeAsAFreshOne) {
    for (const char* file : {"dialog.ccbi", "stars.ccbi", "anim.ccbi", "visuals.ccbi"}) {
        SCOPED_TRACE(file);
        LayoutDocumentCache::getInstance().purge();
        // Each read says the same things about the file (visuals.ccbi names a missing picture).
        std::vector<std::string> said[3];
        RefPtr<LayoutReader> first = LayoutReader::create(library());
        RefPtr<Node> fresh;
        {
            LogCapture log;
            fresh = first->readNodeGraphFromFile(file, nullptr, Size(640, 960));
            said[0] = log.lines();
        }
        ASSERT_TRUE(fresh);
        EXPECT_GE(LayoutDocumentCache::getInstance().size(), 1u); // the file is remembered
        RefPtr<LayoutReader> second = LayoutReader::create(library());
        RefPtr<Node> cached;
        {
            LogCapture log;
            cached = second->readNodeGraphFromFile(file, nullptr, Size(640, 960));
            said[1] = log.lines();
        }
        ASSERT_TRUE(cached);
        RefPtr<LayoutReader> third = LayoutReader::create(library());
        RefPtr<Node> fromText;
        {
            LogCapture log;
            fromText = third->readNodeGraphFromString(readFixture(file), file, nullptr, Size(640, 960));
            said[2] = log.lines();
        }
        ASSERT_TRUE(fromText);
        EXPECT_EQ(said[1], said[0]);
        EXPECT_EQ(said[2], said[0]);

        EXPECT_EQ(describe(cached.get()), describe(fresh.get()));
        EXPECT_EQ(describe(fromText.get()), describe(fresh.get()));
        EXPECT_NE(second->getAnimationManager(), first->getAnimationManager());
        EXPECT_EQ(AnimationManager::forNode(cached.get()), second->getAnimationManager());
        std::vector<Node*> a, b;
        collect(fresh.get(), a);
        collect(cached.get(), b);
        for (Node* n : b)
            EXPECT_EQ(std::find(a.begin(), a.end(), n), a.end());

        // The managers of both trees play alike once on the stage.
        Scene* stage = runScene();
        stage->addChild(fresh.get());
        stage->addChild(cached.get());
        for (int step = 0; step < 4; ++step) {
            frames(5);
            EXPECT_EQ(describe(cached.get()), describe(fresh.get())) << "after " << (step + 1) * 5 << " frames";
        }
        fresh->removeFromParent();
        cached->removeFromParent();
    }
}

TEST_F(LayoutCacheTest, ACachedReadBindsMembersAndCallbacksOfItsOwnTargets) {
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        RefPtr<LayoutReader> reader = LayoutReader::create(library());
        RefPtr<Node> root = reader->readNodeGraphFromFile("dialog.ccbi");
        ASSERT_TRUE(root);
        auto* dialog = static_cast<TestDialog*>(root.get());
        EXPECT_EQ(dialog->order,
                  (std::vector<std::string>{"m_pShade", "m_pCorner", "m_pCloseItem", "m_pContentNode"}));
        EXPECT_EQ(dialog->custom.size(), 3u);
        auto* close = dynamic_cast<MenuItem*>(dialog->members["m_pCloseItem"].get());
        ASSERT_NE(close, nullptr);
        close->activate();
        ASSERT_EQ(dialog->cancelSenders.size(), 1u); // this tree's root, not the first one's
        EXPECT_EQ(dialog->cancelSenders[0], close);
        EXPECT_EQ(close->getParent()->getParent()->getParent(), root.get());
    }
}

// A file written again is read again; a damaged file fails with its line on every request.
TEST_F(LayoutCacheTest, AChangedFileIsReadAgainAndADamagedOneFailsEveryTime) {
    FileUtils::getInstance().addSearchPath((m_dir / "a").string(), true);
    const fs::path file = m_dir / "a" / "changing.ccbi";
    writeText(file, "{\"layout\": 1, \"root\": {\"class\": \"Node\", \"name\": \"one\"}}");
    RefPtr<LayoutReader> reader = LayoutReader::create(library());
    Node* root = reader->readNodeGraphFromFile("changing.ccbi");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "one");

    writeText(file, "{\"layout\": 1, \"root\": {\"class\": \"Node\", \"name\": \"second\", \"tag\": 4}}");
    root = reader->readNodeGraphFromFile("changing.ccbi");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "second");
    EXPECT_EQ(root->getTag(), 4);

    writeText(file, "{\"layout\": 1, \"root\": {\"class\": \"Node\", \"opacity\": 300}}");
    for (int i = 0; i < 3; ++i) {
        LogCapture log;
        EXPECT_EQ(reader->readNodeGraphFromFile("changing.ccbi"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << i;
        EXPECT_EQ(log.lines()[0].rfind("LAYOUT: \"changing.ccbi\": ", 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("'opacity'"), std::string::npos) << log.lines()[0];
    }
    // A damaged included file, too.
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        EXPECT_EQ(reader->readNodeGraphFromFile("include_broken.ccbi"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << i;
        EXPECT_NE(log.lines()[0].find("included \"broken.ccbi\": not valid JSON"), std::string::npos);
    }

    fs::remove(file);
    LogCapture log;
    EXPECT_EQ(reader->readNodeGraphFromFile("changing.ccbi"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "LAYOUT: \"changing.ccbi\": the file cannot be read");
}

// A remembered path holds until the search paths change or it is gone; a name found nowhere
// is looked for again, so a file written later is found.
TEST_F(LayoutCacheTest, ChangingTheSearchPathsForgetsRememberedPaths) {
    FileUtils& fu = FileUtils::getInstance();
    const std::string a = (m_dir / "a").string() + "/";
    const std::string b = (m_dir / "b").string() + "/";
    const std::vector<std::string> saved = fu.getSearchPaths();

    EXPECT_EQ(fu.fullPathForFilename("later.txt"), "later.txt");
    writeText(m_dir / "b" / "later.txt", "x");
    fu.setSearchPaths({b});
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), b + "later.txt");
    writeText(m_dir / "a" / "later.txt", "y");
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), b + "later.txt"); // remembered

    fu.addSearchPath(a, true);
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), a + "later.txt");
    fu.setSearchPaths({b});
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), b + "later.txt");
    fu.addSearchPath(a, false);
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), b + "later.txt");
    EXPECT_EQ(fu.getStringFromFile("later.txt"), "x");

    fs::remove(m_dir / "b" / "later.txt"); // the remembered file is gone: the next folder's
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), a + "later.txt");
    EXPECT_TRUE(fu.isFileExist("later.txt"));
    fs::remove(m_dir / "a" / "later.txt");
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), "later.txt");
    EXPECT_FALSE(fu.isFileExist("later.txt"));

    writeText(m_dir / "a" / "later.txt", "y");
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), a + "later.txt");
    writeText(m_dir / "b" / "later.txt", "x");
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), a + "later.txt"); // remembered
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), b + "later.txt"); // the first folder again
    fu.setSearchPaths(saved);
}

// With assets promised fixed, every answer comes from memory: a removed file, a file
// written later and a changed layout are not seen until the promise is taken back.
TEST_F(LayoutCacheTest, FixedAssetsAreAnsweredFromMemoryUntilThePromiseEnds) {
    FileUtils& fu = FileUtils::getInstance();
    const std::string a = (m_dir / "a").string() + "/";
    const std::string b = (m_dir / "b").string() + "/";
    const std::vector<std::string> saved = fu.getSearchPaths();
    fu.setSearchPaths({a, b});
    writeText(m_dir / "b" / "kept.txt", "x");
    writeText(m_dir / "a" / "fixed.ccbi", readFixture("dialog.ccbi"));

    fu.setAssetsFixed(true);
    EXPECT_TRUE(fu.areAssetsFixed());
    EXPECT_EQ(fu.fullPathForFilename("kept.txt"), b + "kept.txt");
    EXPECT_TRUE(fu.isFileExist("kept.txt"));
    EXPECT_FALSE(fu.isFileExist("later.txt"));
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), "later.txt");
    RefPtr<LayoutReader> first = LayoutReader::create(library());
    LogCapture quiet;
    ASSERT_TRUE(first->readNodeGraphFromFile("fixed.ccbi", nullptr, Size(640, 960)));

    fs::remove(m_dir / "b" / "kept.txt");
    writeText(m_dir / "a" / "later.txt", "y");
    writeText(m_dir / "a" / "fixed.ccbi", "{ damaged");
    EXPECT_EQ(fu.fullPathForFilename("kept.txt"), b + "kept.txt");
    EXPECT_TRUE(fu.isFileExist("kept.txt"));
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), "later.txt");
    EXPECT_FALSE(fu.isFileExist("later.txt"));
    RefPtr<LayoutReader> second = LayoutReader::create(library());
    EXPECT_TRUE(second->readNodeGraphFromFile("fixed.ccbi", nullptr, Size(640, 960))); // the kept document

    fu.setAssetsFixed(false);
    EXPECT_FALSE(fu.isFileExist("kept.txt"));
    EXPECT_EQ(fu.fullPathForFilename("later.txt"), a + "later.txt");
    RefPtr<LayoutReader> third = LayoutReader::create(library());
    EXPECT_EQ(third->readNodeGraphFromFile("fixed.ccbi", nullptr, Size(640, 960)), nullptr); // read again
    fu.setSearchPaths(saved);
}

// While assets stay fixed a file is found by its name from memory, but a change of the search
// paths still decides which folder's file a name means.
TEST_F(LayoutCacheTest, FixedAssetsFollowTheSearchPathsToTheFileANameMeans) {
    FileUtils& fu = FileUtils::getInstance();
    const std::vector<std::string> saved = fu.getSearchPaths();
    const struct {
        const char* folder;
        float width;
    } kCases[] = {{"a", 10}, {"b", 20}, {"a", 10}};
    for (const auto& c : kCases)
        writeText(m_dir / c.folder / "same.ccbi", "{\"layout\": 1, \"root\": {\"class\": \"Node\", \"size\": [" +
                                                      std::to_string(static_cast<int>(c.width)) + ", 5]}}");
    fu.setAssetsFixed(true);
    for (const auto& c : kCases) {
        fu.setSearchPaths({(m_dir / c.folder).string()});
        for (int read = 0; read < 2; ++read) { // found, then remembered
            RefPtr<LayoutReader> reader = LayoutReader::create(library());
            Node* root = reader->readNodeGraphFromFile("same.ccbi", nullptr, Size(640, 960));
            ASSERT_NE(root, nullptr) << c.folder;
            EXPECT_EQ(root->getContentSize().width, c.width) << c.folder << " read " << read;
        }
    }
    fu.setAssetsFixed(false);
    fu.setSearchPaths(saved);
}

} // namespace
