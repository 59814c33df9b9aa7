// Counts of the changes to what the game layer's frame passes read of the board's pieces and
// jellies. `cells` counts changes of a cell's occupant (a piece or jelly put in or taken out
// of a cell), of a piece's cell, kind bits and removal mark, of a jelly's removal mark, and
// every piece made or made again; `busy` counts changes of a piece's busy flag. They tell a
// frame that nothing a pass looks at changed, so a pass that found nothing to do last time
// can skip the cells altogether. A setter notes a change only when the value changes; the
// counts never go back.
//
// Beside them it keeps, over the cells of every board, how many hold a piece or jelly marked
// for removal, a busy piece, or a jelly: a frame learns without a look at its cells that none
// does. (Counted over every board alive, so a board alone gets exact answers and one of
// several a "maybe", which its own cells then settle.)
//
// The cells of the board arrays are BoardCell slots, which note each change of occupant and
// tell the occupant how many cells hold it; an occupant reports the changes of its marks to
// the counts while it is held (holdCells, markChanged, busyChanged).
#pragma once

#include "base/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class BoardRevision {
public:
    static uint64_t cells() { return s_cells; }
    static uint64_t busy() { return s_busy; }
    // The count after the change (a stamp of when it happened).
    static uint64_t noteCells() { return ++s_cells; }
    static void noteBusy() { ++s_busy; }

    // Cells holding a piece or jelly marked for removal, a busy piece, a jelly.
    static int64_t markedCells() { return s_markedCells; }
    static int64_t busyCells() { return s_busyCells; }
    static int64_t jellyCells() { return s_jellyCells; }

    // An occupant held by `held` cells more (or fewer, for a negative count) with its marks.
    static void holdCells(int64_t held, bool marked, bool busy) {
        if (marked) s_markedCells += held;
        if (busy) s_busyCells += held;
    }
    static void holdJellyCells(int64_t held, bool marked) {
        s_jellyCells += held;
        if (marked) s_markedCells += held;
    }
    // An occupant held by `held` cells changed a mark.
    static void markChanged(int64_t held, bool marked) { s_markedCells += marked ? held : -held; }
    static void busyChanged(int64_t held, bool busy) { s_busyCells += busy ? held : -held; }

private:
    static inline uint64_t s_cells = 1;
    static inline uint64_t s_busy = 1;
    static inline int64_t s_markedCells = 0;
    static inline int64_t s_busyCells = 0;
    static inline int64_t s_jellyCells = 0;
};

// One cell of a board array: a retaining pointer to its occupant that notes every change of
// occupant in the board revision and keeps the occupant's count of the cells holding it
// (T::holdCells). It reads like the RefPtr it holds (a const RefPtr& of it, get, ->, the
// comparisons with a pointer), and is written only through its own assignments, so no change of occupant goes
// unnoted: there is no non-const RefPtr of it to assign or move from. Exchanging two cells
// (std::swap) moves the references between them.
template <typename T> class BoardCell {
public:
    BoardCell() = default;
    BoardCell(std::nullptr_t) {}
    BoardCell(T* p) : m_ref(p) { held(p, 1); }
    BoardCell(const eng::RefPtr<T>& o) : BoardCell(o.get()) {}
    BoardCell(const BoardCell& o) : BoardCell(o.get()) {}
    // The occupant goes from one cell to the other: its count stays.
    BoardCell(BoardCell&& o) noexcept : m_ref(std::move(o.m_ref)) { BoardRevision::noteCells(); }
    ~BoardCell() {
        if (T* p = m_ref.get()) {
            held(p, -1);
            BoardRevision::noteCells();
        }
    }

    BoardCell& operator=(T* p) {
        put(p);
        return *this;
    }
    BoardCell& operator=(const eng::RefPtr<T>& o) {
        put(o.get());
        return *this;
    }
    BoardCell& operator=(const BoardCell& o) {
        put(o.get());
        return *this;
    }
    BoardCell& operator=(BoardCell&& o) noexcept {
        if (this == &o) return *this;
        T* old = m_ref.get();
        if (old == o.get()) {
            // Two cells held it; one does now.
            o.reset();
            return *this;
        }
        held(old, -1);  // before the release that may free it
        m_ref = std::move(o.m_ref);
        BoardRevision::noteCells();
        return *this;
    }
    void reset() { put(nullptr); }

    T* get() const { return m_ref.get(); }
    T* operator->() const { return m_ref.get(); }
    T& operator*() const { return *m_ref; }
    explicit operator bool() const { return m_ref.get() != nullptr; }
    operator const eng::RefPtr<T>&() const { return m_ref; }
    friend bool operator==(const BoardCell& a, const T* b) { return a.get() == b; }
    friend bool operator==(const T* b, const BoardCell& a) { return a.get() == b; }
    friend bool operator!=(const BoardCell& a, const T* b) { return a.get() != b; }
    friend bool operator!=(const T* b, const BoardCell& a) { return a.get() != b; }

private:
    static void held(T* p, int n) {
        if (p) p->holdCells(n);
    }
    void put(T* p) {
        T* old = m_ref.get();
        if (p == old) return;
        held(old, -1);  // before the release that may free it
        held(p, 1);
        m_ref = p;
        BoardRevision::noteCells();
    }

    eng::RefPtr<T> m_ref;
};
