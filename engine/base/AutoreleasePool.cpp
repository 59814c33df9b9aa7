#include "base/AutoreleasePool.h"
#include "base/Ref.h"

#include <algorithm>

namespace eng {

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool m_instance;
    return m_instance;
}

void AutoreleasePool::addObject(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    draining.swap(m_objects);
    for (Ref* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace eng
