// The collected counts a level keeps: read and written by name (like a map, in name order)
// and by type number, both views always the same entries.
#include "ElementDefine.h"
#include "gamelayer/CollectedCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The list of counts holds the counts of the entries, in name order.
void expectCountsInNameOrder(const CollectedCounts& counts) {
    std::vector<int> listed, named;
    for (const int* count : counts.counts()) listed.push_back(*count);
    for (const auto& e : counts) named.push_back(e.second);
    EXPECT_EQ(listed, named);
}

TEST(CollectedCounts, NamesAndNumbersSeeTheSameEntries) {
    CollectedCounts counts;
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
    CollectedCounts copy = counts;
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
