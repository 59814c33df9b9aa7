// The base of everything a node can run over time. The action manager starts an action on
// its target (startWithTarget), steps it once per frame with the frame's seconds, and stops
// and drops it once it is done. An action is started on one target at a time.
//
// Timing: an action started during frame N (from any code: an update, a call-back, a touch)
// gets its first step on the action manager's update of frame N+1, and that step already
// counts the whole frame's time. So a 0.15 s action started in frame N at 60 frames per
// second is done in frame N+9. Nothing completes inside the call that starts it.
#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <limits>

namespace eng {

class Node;

// The cache of freed action blocks of each thread (see Action::operator new).
namespace actionblocks {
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

constexpr std::size_t kGrain = 16;       // block sizes are multiples of this
constexpr std::size_t kSizeClasses = 16; // blocks of up to 256 bytes are recycled
constexpr std::size_t kLargest = kGrain * kSizeClasses;
constexpr unsigned kMaxKeptPerClass = 4096; // beyond this freed blocks go back at once

constexpr std::size_t sizeClass(std::size_t size) { return (size - 1) / kGrain; }
constexpr std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible and all zero at first, so a block freed late in a thread's life
// (after the cache was emptied) can still see that it must go straight back. `room` counts
// the blocks each class may still keep: none until the thread's closer is set up (on the
// first block given back), and none again once the thread is ending.
struct Cache {
    FreeBlock* heads[kSizeClasses];
    unsigned room[kSizeClasses];
    bool watched; // the thread's closer is set up
    bool closed;  // the thread is ending: keep nothing more
};

inline thread_local Cache t_cache;
} // namespace actionblocks

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Seconds below which two points in time count as the same (keeps 9 steps of 1/60 s
    // from falling short of 0.15 s).
    static constexpr double TIME_EPSILON = 1e-6;

    // A fresh (autoreleased) copy that can run on another target; nullptr for actions that
    // cannot be copied.
    virtual Action* clone() const { return nullptr; }

    virtual bool isDone() const { return true; }
    // (These two are inline: every action's own start and stop come down to them.)
    virtual void startWithTarget(Node* target) {
        m_originalTarget = target;
        m_target = target;
    }
    // Called when the action is done or removed; afterwards getTarget() is nullptr.
    virtual void stop() { m_target = nullptr; }
    // One frame: dt seconds have passed.
    virtual void step(float dt);
    // Progress 0..1 (instant actions get 1).
    virtual void update(float /*t*/) {}

    // False for actions that never end on their own (repeat forever).
    virtual bool isFinite() const { return false; }
    // Seconds from now until something next happens inside this action (its end, or the end of
    // one of its parts); the time-jump mode advances to the nearest of these.
    virtual double getTimeToNextEvent() const { return std::numeric_limits<double>::infinity(); }

    // Actions are made and dropped by the hundred every frame: the memory of small ones is
    // recycled through a cache of freed blocks kept by each thread. Taking a block from the
    // cache and giving one back are inline; the rest is in newBlock and deleteBlock.
    static void* operator new(std::size_t size) {
        if (actionblocks::kRecycle && size - 1 < actionblocks::kLargest) {
            actionblocks::Cache& cache = actionblocks::t_cache;
            const std::size_t c = actionblocks::sizeClass(size);
            if (actionblocks::FreeBlock* block = cache.heads[c]) {
                cache.heads[c] = block->next;
                ++cache.room[c];
                return block;
            }
        }
        return newBlock(size);
    }
    static void operator delete(void* block, std::size_t size) {
        if (actionblocks::kRecycle && block && size - 1 < actionblocks::kLargest) {
            actionblocks::Cache& cache = actionblocks::t_cache;
            const std::size_t c = actionblocks::sizeClass(size);
            if (cache.room[c] > 0) {
                --cache.room[c];
                auto* freed = static_cast<actionblocks::FreeBlock*>(block);
                freed->next = cache.heads[c];
                cache.heads[c] = freed;
                return;
            }
        }
        deleteBlock(block, size);
    }

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What the action manager and the groups may assume of an action's steps: an interval's
    // or an instant's step, isDone and advanceTo are their own (final) ones, so these are
    // called directly, without asking the action's table of virtual functions.
    enum class Kind : unsigned char { Other, Interval, Instant };
    Kind getKind() const { return m_kind; }

protected:
    Action() = default;
    explicit Action(Kind kind) : m_kind(kind) {}

    // Not owned: the action manager keeps the target alive while the action runs.
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
    const Kind m_kind = Kind::Other;

private:
    static void* newBlock(std::size_t size);
    static void deleteBlock(void* block, std::size_t size);
    friend class ActionManager;
    // Entries of action managers that run this action: none means it can be started without
    // looking for it among the running ones.
    unsigned m_runningEntries = 0;
};

} // namespace eng
