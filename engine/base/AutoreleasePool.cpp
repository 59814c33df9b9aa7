#include "base/AutoreleasePool.h"
#include "base/Ref.h"

#include <algorithm>

namespace eng {

void AutoreleasePool::clear() {
    // The queue is drained from a list of its own (a release may autorelease again, or even
    // drain the pool); the emptied buffer is kept for the next frame's queue.
    std::vector<Ref*> draining;
    draining.swap(m_spare);
    draining.swap(m_objects);
    for (Ref* object : draining) {
        object->release();
    }
    draining.clear();
    if (draining.capacity() > m_spare.capacity()) m_spare.swap(draining);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace eng
