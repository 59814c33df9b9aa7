/*
 * Holds the parts of the grid search that are no templates: the map's bounds, the pool of nodes
 * and the heap of open nodes. A search moves the tags on with nextGeneration, which makes the
 * nodes of the search before unvisited without touching them, then pushes and pops nodes whose
 * heapIndex is kept equal to their slot by place. isLineWalkable needs none of this and reads the
 * map alone.
 */
#include "gamelayer/AStar.h"

namespace astar {

void AMap::reset(const unsigned char* data, int width, int height) {
    m_data = data;
    m_width = width < 0 ? 0 : width;
    m_height = height < 0 ? 0 : height;
    // Without data both sizes become 0 and both far edges -1, so walkable refuses each cell before
    // it would read a byte.
    if (!m_data) m_width = m_height = 0;
    m_left = 0;
    m_top = 0;
    m_right = m_width - 1;
    m_bottom = m_height - 1;
}

AScanNodes::AScanNodes() : m_nodes(new ANode[static_cast<size_t>(MAX_WIDTH) * MAX_HEIGHT]) {
    for (int y = 0; y < MAX_HEIGHT; ++y) {
        for (int x = 0; x < MAX_WIDTH; ++x) {
            ANode* n = node(x, y);
            n->x = static_cast<int16_t>(x);
            n->y = static_cast<int16_t>(y);
        }
    }
}

void AScanNodes::nextGeneration() {
    // The tags climb in pairs, 3/4, 5/6 and on to 65533/65534. One step further the closed tag
    // wraps to 0 in its 16 bits; old tags still in the nodes could then pass for current ones, so
    // they are wiped.
    if (m_closedTag != 0) {
        m_closedTag = static_cast<Tag>(m_closedTag + 2);
        m_openTag = static_cast<Tag>(m_openTag + 2);
    }
    if (m_closedTag == 0) {
        const size_t count = static_cast<size_t>(MAX_WIDTH) * MAX_HEIGHT;
        for (size_t i = 0; i < count; ++i) m_nodes[i].tag = 0;
        m_openTag = 1;
        m_closedTag = 2;
    }
}

AOpenList::AOpenList() : m_heap(new ANode*[static_cast<size_t>(AScanNodes::MAX_WIDTH) * AScanNodes::MAX_HEIGHT]) {}

void AOpenList::push(ANode* n) {
    const size_t capacity = static_cast<size_t>(AScanNodes::MAX_WIDTH) * AScanNodes::MAX_HEIGHT;
    if (m_size >= capacity) return;  // every node is on the list at most once
    place(static_cast<int>(m_size), n);
    ++m_size;
    siftUp(n->heapIndex);
}

void AOpenList::siftUp(int i) {
    ANode* n = m_heap[i];
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (!(n->f < m_heap[parent]->f)) break;
        place(i, m_heap[parent]);
        i = parent;
    }
    place(i, n);
}

ANode* AOpenList::pop() {
    if (m_size == 0) return nullptr;
    ANode* root = m_heap[0];
    root->heapIndex = -1;
    --m_size;
    // The root was the last node too, so there is nothing to sink.
    if (m_size == 0) return root;
    ANode* n = m_heap[m_size];
    const int size = static_cast<int>(m_size);
    int i = 0;
    for (;;) {
        const int left = 2 * i + 1;
        if (left >= size) break;
        const int right = left + 1;
        int child = left;
        if (right < size && m_heap[right]->f <= m_heap[left]->f) child = right;
        if (!(m_heap[child]->f < n->f)) break;
        place(i, m_heap[child]);
        i = child;
    }
    place(i, n);
    return root;
}

bool isLineWalkable(const AMap& map, const Grid& from, const Grid& to, Grid& next) {
    if (from == to) return false;  // no step to take
    if (from.x == to.x) {
        const int step = to.y > from.y ? 1 : -1;
        for (int y = from.y + step; y != to.y; y += step)
            if (!map.walkable(from.x, y)) return false;
        next = Grid{from.x, from.y + step};
        return true;
    }
    if (from.y == to.y) {
        const int step = to.x < from.x ? -1 : 1;
        for (int x = from.x + step; x != to.x; x += step)
            if (!map.walkable(x, from.y)) return false;
        next = Grid{from.x + step, from.y};
        return true;
    }
    return false;
}

} // namespace astar
