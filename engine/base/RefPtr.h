// A pointer that keeps an engine object alive: it retains on assignment and releases
// on reset or destruction. Every member that owns a Ref-derived object is a RefPtr.
#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <utility>

namespace eng {

template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    template <typename U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        assign(o.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = m_ptr;
            m_ptr = o.m_ptr;
            o.m_ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        assign(p);
        return *this;
    }

    void reset() {
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old) old->release();
    }

    // Closing and opening a gap in an array of pointers (a list of children): the pointers
    // move, each still owning its reference, so nothing is retained or released. shiftDown
    // moves [first + 1, last) one place down over *first, which must hold nothing, and leaves
    // *(last - 1) empty; shiftUp moves [first, last - 1) one place up over *(last - 1), which
    // must hold nothing, and leaves *first empty.
    static void shiftDown(RefPtr* first, RefPtr* last) {
        if (first == last) return;
        for (RefPtr* p = first; p + 1 < last; ++p) p->m_ptr = p[1].m_ptr;
        last[-1].m_ptr = nullptr;
    }
    static void shiftUp(RefPtr* first, RefPtr* last) {
        if (first == last) return;
        for (RefPtr* p = last - 1; p > first; --p) p->m_ptr = p[-1].m_ptr;
        first->m_ptr = nullptr;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; }

private:
    void assign(T* p) {
        if (p) p->retain(); // retain first: p may be kept alive only by the old value
        T* old = m_ptr;
        m_ptr = p;
        if (old) old->release();
    }

    T* m_ptr = nullptr;
};

} // namespace eng
