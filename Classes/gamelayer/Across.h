// One sideways step granted to a falling piece in the current gravity pass: from a cell to
// the cell diagonally below it.
#pragma once

struct Across {
    int fromRow = 0;
    int fromCol = 0;
    int toRow = 0;
    int toCol = 0;

    bool operator==(const Across& o) const {
        return fromRow == o.fromRow && fromCol == o.fromCol && toRow == o.toRow && toCol == o.toCol;
    }
};
