#include "action/Action.h"

#include <new>

namespace eng {

namespace {

using namespace actionblocks;

// Hands the kept blocks back when the thread ends.
struct CacheCloser {
    ~CacheCloser() {
        Cache& cache = t_cache;
        cache.closed = true;
        for (std::size_t c = 0; c < kSizeClasses; ++c) {
            cache.room[c] = 0;
            while (FreeBlock* block = cache.heads[c]) {
                cache.heads[c] = block->next;
                ::operator delete(block, blockSize(c));
            }
        }
    }
};

void closeCacheAtThreadEnd() { thread_local CacheCloser closer; }

} // namespace

void* Action::newBlock(std::size_t size) {
    // The class's cache is empty (or the block is not one it keeps).
    if (!kRecycle || size == 0 || size > kLargest) return ::operator new(size);
    return ::operator new(blockSize(sizeClass(size)));
}

void Action::deleteBlock(void* block, std::size_t size) {
    if (!block) return;
    if (!kRecycle || size == 0 || size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    Cache& cache = t_cache;
    const std::size_t c = sizeClass(size);
    if (!cache.watched && !cache.closed) {
        // The first block given back on this thread: set up its closer, then keep blocks.
        cache.watched = true;
        closeCacheAtThreadEnd();
        for (unsigned& room : cache.room) room = kMaxKeptPerClass;
        operator delete(block, size);
        return;
    }
    // The class keeps as many as it may, or the thread is ending.
    ::operator delete(block, blockSize(c));
}

void Action::step(float /*dt*/) {}

} // namespace eng
