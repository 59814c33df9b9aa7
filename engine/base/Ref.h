// Intrusive reference counting for every engine object.
// An object starts with one reference owned by its creator. autorelease() hands
// that reference to the current AutoreleasePool, which drops it after the frame.
#pragma once

#include "base/AutoreleasePool.h"
#include "base/Log.h"

#include <atomic>

namespace eng {

namespace refcount {
// Live engine objects, counted by every constructor and destructor (inline: objects are made
// and freed by the thousand every frame). Only the count itself must be exact, hence relaxed.
inline std::atomic<int> g_live{0};
} // namespace refcount

class Ref {
public:
    virtual ~Ref() { refcount::g_live.fetch_sub(1, std::memory_order_relaxed); }

    void retain() {
        ENG_ASSERT(m_referenceCount > 0, "retain of a freed object");
        ++m_referenceCount;
    }
    // Drops one reference; the object deletes itself when none is left.
    // (The usual case, another reference left, is told apart with a single test.)
    void release() {
        const unsigned count = m_referenceCount;
        if (count > 1) {
            m_referenceCount = count - 1;
            return;
        }
        ENG_ASSERT(count > 0, "release of a freed object");
        m_referenceCount = count - 1;
        if (count == 1) delete this;
    }
    // Queues one release() for the end of the frame and returns this (inline: every new
    // action and node comes through here).
    Ref* autorelease() {
        AutoreleasePool::current().addObject(this);
        return this;
    }

    unsigned int getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() { refcount::g_live.fetch_add(1, std::memory_order_relaxed); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned int m_referenceCount = 1;
};

// Live engine objects, for leak checks in tests.
inline int liveRefCount() { return refcount::g_live.load(); }

} // namespace eng
