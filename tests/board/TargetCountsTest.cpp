// The target counts of a level: read by name (like a map, in name order) and by type
// number, both views always the same entries through every way the entries change.
#include "ElementDefine.h"
#include "TargetCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The by-number view, checked against the by-name one for every name in play.
void expectSameViews(const TargetCounts& targets) {
    std::vector<std::pair<int, int>> numbered;
    for (const auto& e : targets.numbered()) numbered.emplace_back(e.first, *e.second);
    std::vector<std::pair<int, int>> named;
    for (const auto& e : targets) named.emplace_back(typeIdOf(e.first), e.second);
    EXPECT_EQ(numbered, named);
    for (const char* type : {"element0", "element2", "ice", "zerg", "shell", "bubble"}) {
        auto found = targets.find(type);
        const int* count = targets.countOf(typeIdOf(type));
        EXPECT_EQ(count != nullptr, found != targets.end()) << type;
        EXPECT_EQ(targets.has(typeIdOf(type)), found != targets.end()) << type;
        if (count && found != targets.end()) EXPECT_EQ(*count, found->second) << type;
    }
}

TEST(TargetCounts, NamesAndNumbersSeeTheSameEntries) {
    TargetCounts targets;
    EXPECT_TRUE(targets.empty());
    EXPECT_FALSE(targets.has(typeIdOf("ice")));
    EXPECT_EQ(targets.countOf(100000), nullptr); // a number past every entry
    expectSameViews(targets);

    targets = {{"ice", 2}, {"element2", 5}};
    expectSameViews(targets);
    EXPECT_EQ(targets, (std::map<std::string, int>{{"element2", 5}, {"ice", 2}}));

    targets["zerg"] = -1;  // a new name between the others
    targets["ice"] += 1;   // a count changed by name
    targets.emplace("element2", 9); // an entry already there keeps its count
    targets.emplace("element0", 4);
    expectSameViews(targets);
    EXPECT_EQ(targets, (std::map<std::string, int>{{"element0", 4}, {"element2", 5}, {"ice", 3}, {"zerg", -1}}));
    EXPECT_EQ(*targets.countOf(typeIdOf("ice")), 3);

    // A copy keeps its own entries.
    TargetCounts copy = targets;
    copy["ice"] = 7;
    copy["shell"] = 1;
    expectSameViews(copy);
    expectSameViews(targets);
    EXPECT_EQ(*targets.countOf(typeIdOf("ice")), 3);
    EXPECT_FALSE(targets.has(typeIdOf("shell")));

    targets.clear();
    expectSameViews(targets);
    EXPECT_TRUE(targets.numbered().empty());
    targets = copy;
    expectSameViews(targets);
    EXPECT_EQ(targets, copy);
}

} // namespace
