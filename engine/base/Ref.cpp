#include "base/Ref.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<int> g_live{0};
}

int liveRefCount() { return g_live.load(); }

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

void Ref::retain() {
    ENG_ASSERT(m_referenceCount > 0, "retain of a freed object");
    ++m_referenceCount;
}

void Ref::release() {
    ENG_ASSERT(m_referenceCount > 0, "release of a freed object");
    if (--m_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

} // namespace eng
