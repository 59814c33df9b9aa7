// Counts by piece type, as a level's targets and its collected pieces use them: read and
// written by name (like a map, in name order) and by type number, both views always the same
// entries through every way the entries change.
#include "ElementDefine.h"
#include "TypeCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The by-number view, checked against the by-name one for every name in play.
void expectSameViews(const TypeCounts& targets) {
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

TEST(TypeCounts, TargetsSeeTheSameEntriesByNameAndNumber) {
    TypeCounts targets;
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
    TypeCounts copy = targets;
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

// The numbered list holds the counts of the entries, in name order.
void expectCountsInNameOrder(const TypeCounts& counts) {
    std::vector<int> listed, named;
    for (const auto& e : counts.numbered()) listed.push_back(*e.second);
    for (const auto& e : counts) named.push_back(e.second);
    EXPECT_EQ(listed, named);
}

TEST(TypeCounts, CollectedCountsSeeTheSameEntriesByNameAndNumber) {
    TypeCounts counts;
    const int ice = typeIdOf("ice"), fish = typeIdOf("element2"), anyFish = typeIdOf("element0");
    // Reading by number makes no entry.
    EXPECT_EQ(counts.get(ice), 0);
    EXPECT_FALSE(counts.has(ice));
    EXPECT_TRUE(counts.empty());

    counts["ice"] = 4;
    counts.entry(fish) += 3;
    counts.entry(anyFish) += 3;
    counts["element2"] += 1;
    EXPECT_EQ(counts.get(ice), 4);
    EXPECT_EQ(counts.get(fish), 4);
    EXPECT_TRUE(counts.has(anyFish));
    EXPECT_EQ(counts.count("element2"), 1u);
    EXPECT_EQ(counts.find("ice")->second, 4);
    EXPECT_EQ(counts.byName(), (std::map<std::string, int>{{"element0", 3}, {"element2", 4}, {"ice", 4}}));
    expectCountsInNameOrder(counts);

    // A copy keeps its own entries.
    TypeCounts copy = counts;
    copy.entry(ice) = 9;
    copy["shell"] = 1;
    EXPECT_EQ(counts.get(ice), 4);
    EXPECT_EQ(counts.count("shell"), 0u);
    EXPECT_EQ(copy.get(ice), 9);
    EXPECT_EQ(copy.get(fish), 4);
    expectCountsInNameOrder(copy);

    counts.clear();
    EXPECT_TRUE(counts.empty());
    EXPECT_FALSE(counts.has(fish));
    EXPECT_EQ(counts.get(ice), 0);
    counts.entry(ice) = 2;
    EXPECT_EQ(counts.byName(), (std::map<std::string, int>{{"ice", 2}}));
    expectCountsInNameOrder(counts);
    counts["bubble"] = 5;  // a name before the others
    EXPECT_EQ(counts.byName(), (std::map<std::string, int>{{"bubble", 5}, {"ice", 2}}));
    expectCountsInNameOrder(counts);
    EXPECT_EQ(copy.get(ice), 9);
}

} // namespace
