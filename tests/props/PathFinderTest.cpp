// The zergs' path finder on hand-made and generated mazes, checked against a breadth-first
// reference; the heap's tie rule; the size limit of the search space; generation tags that
// wrap around; the straight-line rule.
#include "gamelayer/AStar.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using astar::AMap;
using astar::ANode;
using astar::AOpenList;
using astar::Grid;
using astar::ZergPathFinder;

// A maze drawn as text: '#' blocks, 'S' start, 'E' end, anything else is free. The start
// cell itself is blocked in the grid, as a zerg's own cell is.
struct Maze {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> cells;
    Grid start;
    Grid end;
};

Maze parse(const std::vector<std::string>& rows) {
    Maze m;
    m.height = static_cast<int>(rows.size());
    m.width = static_cast<int>(rows[0].size());
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const char c = rows[y][x];
            m.cells.push_back(c == '#' || c == 'S' ? 1 : 0);
            if (c == 'S') m.start = Grid{x, y};
            if (c == 'E') m.end = Grid{x, y};
        }
    }
    return m;
}

// Shortest number of steps from start to end over free cells (the start may be blocked);
// -1 when there is none.
int bfsLength(const Maze& m, Grid from, Grid to) {
    std::vector<int> dist(m.cells.size(), -1);
    std::deque<Grid> queue{from};
    dist[from.y * m.width + from.x] = 0;
    const int dx[4] = {0, -1, 1, 0};
    const int dy[4] = {-1, 0, 0, 1};
    while (!queue.empty()) {
        Grid g = queue.front();
        queue.pop_front();
        if (g == to) return dist[g.y * m.width + g.x];
        for (int k = 0; k < 4; ++k) {
            const int x = g.x + dx[k];
            const int y = g.y + dy[k];
            if (x < 0 || y < 0 || x >= m.width || y >= m.height) continue;
            if (m.cells[y * m.width + x] || dist[y * m.width + x] >= 0) continue;
            dist[y * m.width + x] = dist[g.y * m.width + g.x] + 1;
            queue.push_back(Grid{x, y});
        }
    }
    return -1;
}

// The path is a walk of unit steps over free cells from next to the start to the end.
void expectValidWalk(const Maze& m, Grid from, const std::vector<Grid>& path) {
    ASSERT_FALSE(path.empty());
    Grid prev = from;
    for (const Grid& g : path) {
        EXPECT_EQ(1, std::abs(g.x - prev.x) + std::abs(g.y - prev.y)) << "jump at " << g.x << "," << g.y;
        ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.x < m.width && g.y < m.height);
        EXPECT_EQ(0, m.cells[g.y * m.width + g.x]) << "blocked cell " << g.x << "," << g.y;
        prev = g;
    }
}

struct MazeCase {
    const char* name;
    std::vector<std::string> rows;
};

const std::vector<MazeCase>& handMadeMazes() {
    static const std::vector<MazeCase> cases = {
        {"corridor", {"S....E"}},
        {"wall with one gap", {"S.#...", "..#.#.", "....#E"}},
        {"spiral",
         {"#########", "#.......#", "#.#####.#", "#.#E..#.#", "#.###.#.#", "#.....#.#", "#######S#"}},
        {"detour around a block", {"...#...", ".S.#.E.", "...#...", "......."}},
        {"dead ends", {"S.#.....", ".##.###.", "....#E#.", "###.#.#.", "....#...", ".######."}},
        {"no way", {"S.#..", "..#.E", "..#.."}},
        {"end enclosed", {"S....", ".###.", ".#E#.", ".###."}},
        {"board with holes", {"..#..#..", ".S......", "..#..#..", "########", ".......E"}},
    };
    return cases;
}

TEST(PathFinderTest, HandMadeMazesMatchTheBreadthFirstLength) {
    ZergPathFinder finder;
    for (const MazeCase& c : handMadeMazes()) {
        SCOPED_TRACE(c.name);
        const Maze m = parse(c.rows);
        const AMap map(m.cells.data(), m.width, m.height);
        std::vector<Grid> path;
        const int expected = bfsLength(m, m.start, m.end);
        const bool found = finder.find(map, m.start.x, m.start.y, m.end.x, m.end.y, path);
        ASSERT_EQ(expected >= 0, found);
        if (!found) continue;
        EXPECT_EQ(expected, static_cast<int>(path.size()));
        expectValidWalk(m, m.start, path);
        EXPECT_EQ(m.end, path.back());
    }
}

TEST(PathFinderTest, GeneratedMazesMatchTheBreadthFirstLength) {
    ZergPathFinder finder;  // one finder for every search, as the game layer keeps it
    std::mt19937 random(1234);
    int withPath = 0;
    for (int round = 0; round < 400; ++round) {
        Maze m;
        m.width = 3 + static_cast<int>(random() % 12);
        m.height = 3 + static_cast<int>(random() % 10);
        for (int i = 0; i < m.width * m.height; ++i) m.cells.push_back(random() % 100 < 30 ? 1 : 0);
        m.start = Grid{static_cast<int>(random() % m.width), static_cast<int>(random() % m.height)};
        m.end = Grid{static_cast<int>(random() % m.width), static_cast<int>(random() % m.height)};
        if (m.start == m.end) continue;
        m.cells[m.start.y * m.width + m.start.x] = 1;
        m.cells[m.end.y * m.width + m.end.x] = 0;
        const AMap map(m.cells.data(), m.width, m.height);
        std::vector<Grid> path;
        const int expected = bfsLength(m, m.start, m.end);
        const bool found = finder.find(map, m.start.x, m.start.y, m.end.x, m.end.y, path);
        ASSERT_EQ(expected >= 0, found) << "round " << round;
        if (!found) continue;
        ++withPath;
        ASSERT_EQ(expected, static_cast<int>(path.size())) << "round " << round;
        expectValidWalk(m, m.start, path);
        EXPECT_EQ(m.end, path.back());
    }
    EXPECT_GT(withPath, 100);  // the generator really produces solvable mazes
}

// Among equally short ways the neighbour order and the heap decide: on an open square the
// search goes sideways first when heading down-right, and up first when heading up-left.
TEST(PathFinderTest, TiesFollowTheNeighbourOrderAndTheHeap) {
    struct Case {
        Grid from, to;
        std::vector<Grid> path;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {1, 1}, {{1, 0}, {1, 1}}},
        {{1, 1}, {0, 0}, {{1, 0}, {0, 0}}},
        {{0, 1}, {1, 0}, {{0, 0}, {1, 0}}},
    };
    const std::vector<unsigned char> open(4, 0);
    const AMap map(open.data(), 2, 2);
    ZergPathFinder finder;
    for (const Case& c : cases) {
        std::vector<Grid> path;
        ASSERT_TRUE(finder.find(map, c.from.x, c.from.y, c.to.x, c.to.y, path));
        EXPECT_EQ(c.path, path) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST(PathFinderTest, RefusesSameCellBlockedEndAndOversizedMaps) {
    ZergPathFinder finder;
    std::vector<unsigned char> grid(129 * 97, 0);
    std::vector<Grid> path{{7, 7}};
    struct Case {
        const char* name;
        int width, height;
        Grid from, to;
        bool found;
    };
    const std::vector<Case> cases = {
        {"largest map", 128, 96, {0, 0}, {127, 95}, true},
        {"one column too wide", 129, 96, {0, 0}, {5, 5}, false},
        {"one row too high", 128, 97, {0, 0}, {5, 5}, false},
        {"start is end", 10, 10, {3, 3}, {3, 3}, false},
        {"end outside", 10, 10, {3, 3}, {10, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AMap map(grid.data(), c.width, c.height);
        path = {{7, 7}};
        EXPECT_EQ(c.found, finder.find(map, c.from.x, c.from.y, c.to.x, c.to.y, path));
        if (c.found) {
            EXPECT_EQ(static_cast<size_t>(127 + 95), path.size());
        } else {
            EXPECT_EQ((std::vector<Grid>{{7, 7}}), path);  // left as it was
        }
    }
    grid[0] = 1;  // a blocked end
    const AMap small(grid.data(), 10, 10);
    EXPECT_FALSE(finder.find(small, 3, 3, 0, 0, path));
}

TEST(PathFinderTest, MapWithNegativeSizeHasNoCells) {
    const std::vector<unsigned char> grid(4, 0);
    const AMap map(grid.data(), -2, 2);
    EXPECT_EQ(0, map.width());
    EXPECT_FALSE(map.walkable(0, 0));
    ZergPathFinder finder;
    std::vector<Grid> path;
    EXPECT_FALSE(finder.find(map, 0, 0, 0, 1, path));
}

// The tags move on by two per search; when the closed tag wraps to 0 every node is cleared,
// so nodes left from a search long ago do not look open or closed to a new one.
TEST(PathFinderTest, GenerationTagsWrapAndForgetOldSearches) {
    ZergPathFinder finder;
    auto& nodes = finder.star().nodes();
    EXPECT_EQ(1, nodes.openTag());
    EXPECT_EQ(2, nodes.closedTag());

    const std::vector<unsigned char> open(20 * 20, 0);
    const AMap map(open.data(), 20, 20);
    std::vector<Grid> path;
    // The first search closes most of the square with tags 3 (open) and 4 (closed).
    ASSERT_TRUE(finder.find(map, 19, 19, 0, 0, path));
    EXPECT_EQ(3, nodes.openTag());
    EXPECT_EQ(4, nodes.closedTag());
    // Tiny searches far away until the closed tag wraps (2 + 2k = 65536 at k = 32767).
    for (int k = 2; k <= 32766; ++k) ASSERT_TRUE(finder.find(map, 0, 0, 1, 0, path));
    EXPECT_EQ(65534, nodes.closedTag());
    ASSERT_TRUE(finder.find(map, 0, 0, 1, 0, path));
    EXPECT_EQ(1, nodes.openTag());
    EXPECT_EQ(2, nodes.closedTag());
    // The next search uses tags 3 and 4 again: the first search's marks must be gone.
    ASSERT_TRUE(finder.find(map, 19, 0, 0, 19, path));
    EXPECT_EQ(3, nodes.openTag());
    EXPECT_EQ(38u, path.size());
    Maze m;
    m.width = m.height = 20;
    m.cells = open;
    expectValidWalk(m, Grid{19, 0}, path);
}

// The heap: pops in order of f; when both children are equal the right one rises.
TEST(PathFinderTest, OpenListPopsLeastFirstAndPrefersTheRightChildOnTies) {
    ANode a, b, c, d;
    a.f = 0;
    b.f = 5;
    c.f = 5;
    d.f = 9;
    AOpenList heap;
    for (ANode* n : {&a, &b, &c, &d}) heap.push(n);
    EXPECT_EQ(&a, heap.pop());
    EXPECT_EQ(&c, heap.pop());  // the right child of the root wins the tie
    EXPECT_EQ(&b, heap.pop());
    EXPECT_EQ(&d, heap.pop());
    EXPECT_TRUE(heap.empty());

    std::mt19937 random(7);
    std::vector<ANode> many(300);
    for (ANode& n : many) {
        n.f = static_cast<int>(random() % 50);
        heap.push(&n);
    }
    many[123].f = -1;  // a lowered f moves up
    heap.decreased(&many[123]);
    EXPECT_EQ(&many[123], heap.pop());
    int last = -1;
    while (!heap.empty()) {
        ANode* n = heap.pop();
        EXPECT_LE(last, n->f);
        last = n->f;
    }
}

TEST(PathFinderTest, StraightLineRule) {
    const Maze m = parse({"......", "..#...", "......", "......"});
    const AMap map(m.cells.data(), m.width, m.height);
    struct Case {
        const char* name;
        Grid from, to;
        bool walkable;
        Grid next;
    };
    const std::vector<Case> cases = {
        {"row to the right", {0, 0}, {5, 0}, true, {1, 0}},
        {"row to the left", {5, 2}, {0, 2}, true, {4, 2}},
        {"column down", {3, 0}, {3, 3}, true, {3, 1}},
        {"column up", {3, 3}, {3, 0}, true, {3, 2}},
        {"blocked between in a row", {0, 1}, {5, 1}, false, {}},
        {"blocked between in a column", {2, 0}, {2, 3}, false, {}},
        {"neighbours", {4, 3}, {5, 3}, true, {5, 3}},
        {"the end cell is not tested", {2, 3}, {2, 1}, true, {2, 2}},
        {"neither row nor column", {0, 0}, {1, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid next{-9, -9};
        EXPECT_EQ(c.walkable, astar::isLineWalkable(map, c.from, c.to, next));
        if (c.walkable) {
            EXPECT_EQ(c.next, next);
        }
    }
}

} // namespace
