/*
 * Keeps an atomic count of live objects, raised by construction, lowered by destruction.
 */
#include "base/Ref.h"
#include "base/Log.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<int> g_live{0};
}

int liveRefCount() { return g_live.load(); }

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

} // namespace eng
