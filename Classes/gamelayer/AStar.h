// The zergs' grid path finder: an A* search with unit steps of cost 5 over a walk grid, on a
// fixed search space of 128 x 96 nodes that is built once and never cleared between
// searches. Each search starts a new generation of two tags (open, closed); a node whose
// tag equals neither counts as unvisited. The open list is a binary min-heap on f.
//
// The order of the search is part of the game's behaviour (it decides which of two equally
// long ways a zerg takes), so the neighbour order, the heap's tie handling and the stop
// rule are fixed: neighbours (x, y-1), (x-1, y), (x+1, y), (x, y+1); the search stops as
// soon as the end node has been put on the open list.
//
// x is the column and y the row of the board.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

namespace astar {

// One cell of a found path.
struct Grid {
    int x = 0;
    int y = 0;
    bool operator==(const Grid& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Grid& o) const { return !(*this == o); }
};

// The grid the finder reads: width x height bytes, row-major; a byte that shares a bit with
// the blocking mask blocks its cell.
class AMap {
public:
    static constexpr unsigned char BLOCK_MASK = 255;

    AMap() = default;
    // The bytes are not copied: the map reads them where they are.
    AMap(const unsigned char* data, int width, int height) { reset(data, width, height); }
    void reset(const unsigned char* data, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // (x, y) lies in the usable rectangle and its byte does not block.
    bool walkable(int x, int y) const {
        if (x < m_left || y < m_top || x > m_right || y > m_bottom) return false;
        return (m_data[static_cast<size_t>(y) * m_width + x] & BLOCK_MASK) == 0;
    }

private:
    const unsigned char* m_data = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_left = 0;
    int m_top = 0;
    int m_right = -1;   // width - 1
    int m_bottom = -1;  // height - 1
};

using Tag = uint16_t;

struct ANode {
    int16_t x = 0;
    int16_t y = 0;
    ANode* parent = nullptr;
    int g = 0;
    int f = 0;
    Tag tag = 0;
    int heapIndex = -1;
};

// The fixed search space: one node per cell of 128 x 96, with the two generation tags.
class AScanNodes {
public:
    static constexpr int MAX_WIDTH = 128;
    static constexpr int MAX_HEIGHT = 96;

    AScanNodes();
    ANode* node(int x, int y) { return &m_nodes[static_cast<size_t>(y) * MAX_WIDTH + x]; }
    // A new generation: both tags move on by 2; when the closed tag has wrapped to 0,
    // every node's tag is cleared and the tags start again at 1 (open) and 2 (closed).
    void nextGeneration();
    Tag openTag() const { return m_openTag; }
    Tag closedTag() const { return m_closedTag; }
    bool isOpen(const ANode* n) const { return n->tag == m_openTag; }
    bool isClosed(const ANode* n) const { return n->tag == m_closedTag; }
    void markOpen(ANode* n) const { n->tag = m_openTag; }
    void markClosed(ANode* n) const { n->tag = m_closedTag; }

private:
    std::unique_ptr<ANode[]> m_nodes;
    Tag m_closedTag = 2;
    Tag m_openTag = 1;
};

// Binary min-heap on f with room for every node of the search space.
class AOpenList {
public:
    AOpenList();
    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    // Places the node last and moves it up while its f is below its parent's.
    void push(ANode* n);
    // Takes the root; the last node goes to the root and sinks toward the child with the
    // smaller f (the right one when both are equal) while that child's f is below its own.
    ANode* pop();
    // The node's f was lowered: it moves up.
    void decreased(ANode* n) { siftUp(n->heapIndex); }
    ANode* at(size_t i) const { return m_heap[i]; }

private:
    void siftUp(int i);
    void place(int i, ANode* n) {
        m_heap[i] = n;
        n->heapIndex = i;
    }

    std::unique_ptr<ANode*[]> m_heap;
    size_t m_size = 0;
};

template <class ScanNodes, class OpenList>
class AStar {
public:
    static constexpr int STEP = 5;

    // True, with the cells from the first step to the end in `path` (the start is not in
    // it), when a path exists. Refused: maps over 128 x 96, an end that is not walkable,
    // start equal to end. `path` is left as it was when no path is found.
    template <class Map>
    bool find(const Map& map, int sx, int sy, int ex, int ey, std::vector<Grid>& path) {
        if (map.width() > ScanNodes::MAX_WIDTH || map.height() > ScanNodes::MAX_HEIGHT) return false;
        if (!map.walkable(ex, ey)) return false;
        if (sx == ex && sy == ey) return false;
        if (sx < 0 || sy < 0 || sx >= map.width() || sy >= map.height()) return false;

        m_nodes.nextGeneration();
        m_open.clear();
        ANode* start = m_nodes.node(sx, sy);
        ANode* end = m_nodes.node(ex, ey);
        start->g = 0;
        start->f = 0;
        start->parent = nullptr;
        m_nodes.markOpen(start);
        m_open.push(start);

        static constexpr int DX[4] = {0, -1, 1, 0};
        static constexpr int DY[4] = {-1, 0, 0, 1};
        while (!m_open.empty()) {
            ANode* current = m_open.pop();
            m_nodes.markClosed(current);
            for (int k = 0; k < 4; ++k) {
                const int x = current->x + DX[k];
                const int y = current->y + DY[k];
                if (!map.walkable(x, y)) continue;
                ANode* next = m_nodes.node(x, y);
                if (m_nodes.isClosed(next)) continue;
                const int g = current->g + STEP;
                if (m_nodes.isOpen(next)) {
                    if (g < next->g) {
                        next->parent = current;
                        next->f -= next->g - g;
                        next->g = g;
                        m_open.decreased(next);
                    }
                    continue;
                }
                next->parent = current;
                next->g = g;
                next->f = g + STEP * (std::abs(ex - x) + std::abs(ey - y));
                m_nodes.markOpen(next);
                m_open.push(next);
            }
            if (m_nodes.isOpen(end)) {
                path.clear();
                for (ANode* n = end; n && n != start; n = n->parent) path.push_back(Grid{n->x, n->y});
                std::reverse(path.begin(), path.end());
                return true;
            }
        }
        return false;
    }

    const ScanNodes& nodes() const { return m_nodes; }
    ScanNodes& nodes() { return m_nodes; }

private:
    ScanNodes m_nodes;
    OpenList m_open;
};

// The finder the game layer keeps: the search and the room reserved for a path of up to
// PathReserve cells.
template <class Map, int PathReserve>
class AFinder {
public:
    AFinder() { m_path.reserve(PathReserve); }
    bool find(const Map& map, int sx, int sy, int ex, int ey) { return m_star.find(map, sx, sy, ex, ey, m_path); }
    bool find(const Map& map, int sx, int sy, int ex, int ey, std::vector<Grid>& path) {
        return m_star.find(map, sx, sy, ex, ey, path);
    }
    const std::vector<Grid>& path() const { return m_path; }
    AStar<AScanNodes, AOpenList>& star() { return m_star; }

private:
    AStar<AScanNodes, AOpenList> m_star;
    std::vector<Grid> m_path;
};

using ZergPathFinder = AFinder<AMap, 64>;

// The straight-line rule: false when the two cells share neither row nor column; otherwise
// true when every cell strictly between them is walkable in the map, and then `next` is the
// cell one step from `from` toward `to` (in a row: to the right unless `to` is to the left).
// The cell `to` itself is not tested. Cells are (x = column, y = row).
bool isLineWalkable(const AMap& map, const Grid& from, const Grid& to, Grid& next);

} // namespace astar
