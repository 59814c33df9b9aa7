// Intrusive reference counting for every engine object.
// An object starts with one reference owned by its creator. autorelease() hands
// that reference to the current AutoreleasePool, which drops it after the frame.
#pragma once

#include "base/AutoreleasePool.h"
#include "base/Log.h"

namespace eng {

class Ref {
public:
    virtual ~Ref();

    void retain() {
        ENG_ASSERT(m_referenceCount > 0, "retain of a freed object");
        ++m_referenceCount;
    }
    // Drops one reference; the object deletes itself when none is left.
    void release() {
        ENG_ASSERT(m_referenceCount > 0, "release of a freed object");
        if (--m_referenceCount == 0) delete this;
    }
    // Queues one release() for the end of the frame and returns this (inline: every new
    // action and node comes through here).
    Ref* autorelease() {
        AutoreleasePool::current().addObject(this);
        return this;
    }

    unsigned int getReferenceCount() const { return m_referenceCount; }

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned int m_referenceCount = 1;
};

// Live engine objects, for leak checks in tests.
int liveRefCount();

} // namespace eng
