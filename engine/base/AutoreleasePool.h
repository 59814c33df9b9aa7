// Objects whose release is deferred to the end of the frame. The director drains the
// pool after every step; code outside a frame (tests, tools) may drain it itself.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    // Made on first use; inline, as every new action and node is queued here.
    static AutoreleasePool& current() {
        static AutoreleasePool pool;
        return pool;
    }

    void addObject(Ref* object) { m_objects.push_back(object); }
    // Releases every queued object once. Objects autoreleased while draining wait
    // for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    std::vector<Ref*> m_spare; // an empty buffer, kept to hold the next frame's queue
};

} // namespace eng
