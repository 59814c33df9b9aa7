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

// One cell of a board array: a retaining pointer to its occupant (read like any RefPtr) that
// notes every change of occupant in the board revision and keeps the occupant's count of the
// cells holding it (T::holdCells). Exchanging two cells (std::swap) moves the references.
template <typename T> class BoardCell : public eng::RefPtr<T> {
    using Base = eng::RefPtr<T>;

public:
    BoardCell() = default;
    BoardCell(std::nullptr_t) {}
    BoardCell(T* p) : Base(p) { held(p, 1); }
    BoardCell(const Base& o) : BoardCell(o.get()) {}
    BoardCell(const BoardCell& o) : BoardCell(o.get()) {}
    // The occupant goes from one cell to the other: its count stays.
    BoardCell(BoardCell&& o) noexcept : Base(std::move(static_cast<Base&>(o))) { BoardRevision::noteCells(); }
    ~BoardCell() {
        if (this->get()) {
            held(this->get(), -1);
            BoardRevision::noteCells();
        }
    }

    BoardCell& operator=(T* p) {
        put(p);
        return *this;
    }
    BoardCell& operator=(const Base& o) {
        put(o.get());
        return *this;
    }
    BoardCell& operator=(const BoardCell& o) {
        put(o.get());
        return *this;
    }
    BoardCell& operator=(BoardCell&& o) noexcept {
        if (this == &o) return *this;
        T* old = this->get();
        if (old == o.get()) {
            // Two cells held it; one does now.
            o.reset();
            return *this;
        }
        held(old, -1);  // before the release that may free it
        Base::operator=(std::move(static_cast<Base&>(o)));
        BoardRevision::noteCells();
        return *this;
    }
    void reset() { put(nullptr); }

private:
    static void held(T* p, int n) {
        if (p) p->holdCells(n);
    }
    void put(T* p) {
        T* old = this->get();
        if (p == old) return;
        held(old, -1);  // before the release that may free it
        held(p, 1);
        Base::operator=(p);
        BoardRevision::noteCells();
    }
};
