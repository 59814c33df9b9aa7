#include "action/Action.h"

#include <new>

namespace eng {

namespace {

// Under AddressSanitizer every block goes back to the allocator, so that it still sees each
// use of a freed action.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kGrain = 16;          // block sizes are multiples of this
constexpr std::size_t kSizeClasses = 16;    // blocks of up to 256 bytes are recycled
constexpr unsigned kMaxKeptPerClass = 4096; // beyond this freed blocks go back at once

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so a block freed late in a thread's life (after the cache was
// emptied) can still see that it must go straight back.
struct BlockCache {
    FreeBlock* heads[kSizeClasses];
    unsigned counts[kSizeClasses];
    bool watched; // the thread's closer is set up
    bool closed;  // the thread is ending: keep nothing more
};

thread_local BlockCache t_cache;

std::size_t sizeClass(std::size_t size) { return (size - 1) / kGrain; }
std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

// Hands the kept blocks back when the thread ends.
struct CacheCloser {
    ~CacheCloser() {
        BlockCache& cache = t_cache;
        cache.closed = true;
        for (std::size_t c = 0; c < kSizeClasses; ++c) {
            while (FreeBlock* block = cache.heads[c]) {
                cache.heads[c] = block->next;
                ::operator delete(block, blockSize(c));
            }
            cache.counts[c] = 0;
        }
    }
};

void closeCacheAtThreadEnd() { thread_local CacheCloser closer; }

} // namespace

void* Action::operator new(std::size_t size) {
    if (!kRecycle || size == 0 || size > kGrain * kSizeClasses) return ::operator new(size);
    const std::size_t c = sizeClass(size);
    BlockCache& cache = t_cache;
    if (FreeBlock* block = cache.heads[c]) {
        cache.heads[c] = block->next;
        --cache.counts[c];
        return block;
    }
    return ::operator new(blockSize(c));
}

void Action::operator delete(void* block, std::size_t size) {
    if (!block) return;
    if (!kRecycle || size == 0 || size > kGrain * kSizeClasses) {
        ::operator delete(block, size);
        return;
    }
    const std::size_t c = sizeClass(size);
    BlockCache& cache = t_cache;
    if (cache.closed || cache.counts[c] >= kMaxKeptPerClass) {
        ::operator delete(block, blockSize(c));
        return;
    }
    if (!cache.watched) {
        cache.watched = true;
        closeCacheAtThreadEnd();
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = cache.heads[c];
    cache.heads[c] = freed;
    ++cache.counts[c];
}

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

void Action::step(float /*dt*/) {}

} // namespace eng
