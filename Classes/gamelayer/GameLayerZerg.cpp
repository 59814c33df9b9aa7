// Zergs: the walk grid, each zerg's step toward the nearest door, the doors' looks, and
// new zergs from the spawn cells.
#include "gamelayer/GameLayer.h"

#include "BoardNode.h"
#include "JellySprite.h"
#include "MosaroSprite.h"
#include "gamelayer/GameLayerUseProp.h"
#include "gamelayer/GameLayerUtil.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr float CELL = 128.0f;

// Straight-line distance in cell widths, used to scale move times: neighbours in a row are 1
// apart, diagonal ones about 1.41.
float cellsBetween(const eng::Vec2& a, const eng::Vec2& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) / CELL;
}

// Runs the given action on the piece and then clears its unstable flag. Callers set that flag
// first, so the piece counts as unstable for exactly as long as the movement lasts.
void readyAfter(MosaroSprite* piece, eng::FiniteTimeAction* before) {
    piece->runAction(
        eng::Sequence::create({before, eng::CallFunc::create([piece] { piece->setUnStableFlag(false); })}));
}
} // namespace

// Copies the grid into pathMaze and fits it to width * height: surplus cells are dropped and
// absent ones are filled with 1, which means blocked. The map is set up on pathMaze's own storage,
// and later updates rewrite the cells in place without another reset, so pathMaze must not be
// resized elsewhere.
void GameLayer::initPathFinder(const std::vector<unsigned char>& grid, int width, int height) {
    const size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    pathMaze = grid;
    pathMaze.resize(cells, 1);
    if (!pathFinder) pathFinder = std::make_unique<astar::ZergPathFinder>();
    pathMap.reset(pathMaze.data(), width, height);
}

// GRID holds row and column while the path code uses x and y, so column maps to x and row to y in
// both directions. On failure next is left as it was.
bool GameLayerUtil::isLineWalkAble(const GRID& from, const GRID& to, GRID& next) const {
    astar::Grid step;
    if (!astar::isLineWalkable(m_layer->pathMap, astar::Grid{from.column, from.row}, astar::Grid{to.column, to.row},
                               step))
        return false;
    next.row = step.y;
    next.column = step.x;
    return true;
}

// Refills the grid with 1 for blocked and 0 for open. A jelly blocks its cell in both modes; the
// relaxed mode opens all other occupied cells, even those whose piece a zerg cannot walk through.
// Empty cells follow maze either way. Outside the playing state the grid keeps its old contents.
void GameLayer::updateMazeData(std::vector<unsigned char>& grid, bool relaxed) {
    if (gameState != STATE_PLAYING) return;
    const size_t cells = pieces.size();
    if (grid.size() != cells) return;  // the grid of another board: leave it
    for (size_t i = 0; i < cells; ++i) {
        const MosaroSprite* piece = pieces[i].get();
        unsigned char blocked = 0;
        if (jellies[i])
            blocked = 1;
        else if (piece)
            blocked = !relaxed && !piece->isZergWalkable();
        else
            blocked = maze[i] != 0;
        grid[i] = blocked;
    }
}

void GameLayer::updateZergPos() {
    if (doors.empty() || gameState != STATE_PLAYING || zergAtDoor) return;
    // The loop runs over a copy that holds its own references, so a change to zergs during a step
    // cannot upset the iteration or free a zerg in use.
    const PieceList walkers = zergs;
    for (const PieceRef& zerg : walkers) updateZergPos(zerg.get(), false);
}

// Moves one zerg by one cell. The strict run expects pathMaze to hold the strict grid; if it finds
// no way to a door, it fills in the relaxed grid and calls itself once more. Each way out of the
// relaxed run puts the strict grid back first, because the next zerg searches the same pathMaze.
void GameLayer::updateZergPos(MosaroSprite* zerg, bool relaxed) {
    if (!zerg || !pathFinder) return;
    const GRID from{zerg->getRow(), zerg->getColumn()};
    // An empty next cell counts as walkable in the relaxed run too, as it does in the strict
    // grid.
    auto walkableNext = [this](const GRID& cell) {
        const MosaroSprite* piece = pieceAt(cell.row, cell.column);
        return !piece || piece->isZergWalkable();
    };

    // SIZE_MAX stands for no path found yet, so the first path always replaces it.
    size_t bestLength = SIZE_MAX;
    GRID next;
    for (const PieceRef& door : doors) {
        const GRID to{door->getRow(), door->getColumn()};
        GRID straight;
        // A door that can be reached in a walkable straight line settles the move at once. Path
        // lengths are compared only among doors looked at without such a line.
        if (m_util->isLineWalkAble(from, to, straight)) {
            if (relaxed) {
                // Restored before the walkable check, so that the early return also leaves the
                // strict grid behind.
                updateMazeData(pathMaze, false);
                if (!walkableNext(straight)) return;
            }
            swapZergPosSprite(zerg, straight);
            return;
        }
        if (pathFinder->find(pathMap, from.column, from.row, to.column, to.row, zergPath) && !zergPath.empty() &&
            zergPath.size() < bestLength) {
            // Only a strictly shorter path replaces the best one, so on a tie the earlier door in
            // the list is kept. The front of the path is the cell to step to.
            bestLength = zergPath.size();
            next = GRID{zergPath.front().y, zergPath.front().x};
        }
    }
    if (bestLength == SIZE_MAX) {
        // The recursion is one level deep at most: a relaxed run that finds nothing takes the
        // other branch, restores the grid and leaves the zerg where it is.
        if (!relaxed) {
            updateMazeData(pathMaze, true);
            updateZergPos(zerg, true);
        } else {
            updateMazeData(pathMaze, false);
        }
        return;
    }
    if (relaxed) {
        updateMazeData(pathMaze, false);
        // The relaxed path may lead through a piece the zerg cannot enter. Then a side step is
        // tried, and failing that the zerg stays in its cell and plays a squash and stretch of 0.2
        // seconds, ending at normal scale with a centred anchor.
        if (!walkableNext(next)) {
            GRID detour;
            if (getNextZergPos(zerg, next, detour)) {
                swapZergPosSprite(zerg, detour);
            } else {
                zerg->runAction(eng::Sequence::create(
                    {eng::CallFunc::create([zerg] { zerg->changeAnchorInTop(); }), eng::ScaleTo::create(0.02f, 0.8f, 1.2f),
                     eng::CallFunc::create([zerg] {
                         zerg->changeAnchorInCenter();
                         zerg->changeAnchorInBottom();
                     }),
                     eng::ScaleTo::create(0.1f, 1.4f, 0.6f), eng::ScaleTo::create(0.08f, 1.0f, 1.0f),
                     eng::CallFunc::create([zerg] { zerg->changeAnchorInCenter(); })}));
            }
            return;
        }
    }
    swapZergPosSprite(zerg, next);
}

// Looks for a side step toward the first door in the list, trying the column direction before the
// row direction and skipping the blocker. With the zerg at (2,2) and the door at (5,4) the
// candidates are (2,3) and (3,2); if (2,3) is the blocker, only (3,2) is left. A zerg within two
// steps of the door or in line with it gets none. An empty cell does not qualify here, and next is
// set only on success.
bool GameLayer::getNextZergPos(MosaroSprite* zerg, const GRID& blocker, GRID& next) {
    if (!zerg || doors.empty()) return false;
    const MosaroSprite* door = doors.front().get();
    const int dr = door->getRow() - zerg->getRow();
    const int dc = door->getColumn() - zerg->getColumn();
    if (std::abs(dr) + std::abs(dc) <= 2) return false;
    if (dr == 0 || dc == 0) return false;
    const GRID steps[2] = {GRID{zerg->getRow(), zerg->getColumn() + (dc > 0 ? 1 : -1)},
                           GRID{zerg->getRow() + (dr > 0 ? 1 : -1), zerg->getColumn()}};
    for (const GRID& step : steps) {
        if (step == blocker) continue;
        const MosaroSprite* piece = pieceAt(step.row, step.column);
        if (piece && piece->isZergWalkable()) {
            next = step;
            return true;
        }
    }
    return false;
}

// Moves the zerg into a door, an occupied cell or an empty cell. Board and row and column change
// at once, while the sprites catch up through actions, so the unstable flag marks pieces whose
// picture still lags behind.
void GameLayer::swapZergPosSprite(MosaroSprite* zerg, const GRID& cell) {
    if (!zerg || !isInBoard(cell.row, cell.column)) return;
    // Clearing the old cell may drop a reference to the zerg, so one is held until the move is
    // done.
    PieceRef hold(zerg);
    const int oldRow = zerg->getRow(), oldColumn = zerg->getColumn();
    const eng::Vec2 oldPosition = zerg->getPosition();
    PieceRef target = pieces[cellIndex(cell.row, cell.column)];
    // The old cell is rewritten only if the board still has this zerg there; otherwise another
    // piece's entry would be lost.
    const bool ownCell = isInBoard(oldRow, oldColumn) && pieces[cellIndex(oldRow, oldColumn)].get() == zerg;

    if (target && target->isZergEnd()) {
        // From here on updateZergPos() returns at once, so no further round of zerg steps begins
        // while this is set.
        zergAtDoor = true;
        MosaroSprite* door = target.get();
        door->setZergDoorStatus(false);
        door->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.8f), eng::CallFunc::create([door] { door->setZergDoorStatus(false); })}));
        if (ownCell) pieces[cellIndex(oldRow, oldColumn)] = nullptr;
        // The zerg takes over the door's cell on the board, but the door itself stays in doors.
        pieces[cellIndex(cell.row, cell.column)] = zerg;
        zerg->setRow(cell.row);
        zerg->setColumn(cell.column);
        zerg->setUnStableFlag(true);
        const eng::Vec2 centre = cellPosition(cell.row, cell.column);
        // For a door one cell away this takes 0.18 seconds to move, 0.5 to shrink to nothing and
        // 0.8 to wait, so the flag clears after 1.48 seconds.
        readyAfter(zerg, eng::Sequence::create({eng::MoveTo::create(cellsBetween(oldPosition, centre) * 0.18f, centre),
                                                eng::ScaleTo::create(0.5f, 0.0f), eng::DelayTime::create(0.8f)}));
        return;
    }
    if (target) {
        MosaroSprite* piece = target.get();
        if (ownCell) pieces[cellIndex(oldRow, oldColumn)] = target;
        pieces[cellIndex(cell.row, cell.column)] = zerg;
        piece->setRow(oldRow);
        piece->setColumn(oldColumn);
        zerg->setRow(cell.row);
        zerg->setColumn(cell.column);
        zerg->setUnStableFlag(true);
        piece->setUnStableFlag(true);
        // Read before either action starts, so the zerg heads for where the piece stands now.
        const eng::Vec2 to = piece->getPosition();
        const float d = cellsBetween(oldPosition, to) * 0.15f;
        readyAfter(zerg, eng::MoveTo::create(d, to));
        // The piece waits until the zerg has arrived and only then moves: between neighbours the
        // zerg needs 0.15 seconds and the piece is in place after 0.3.
        readyAfter(piece, eng::Sequence::create({eng::DelayTime::create(d), eng::MoveTo::create(d, oldPosition)}));
        return;
    }
    if (ownCell) pieces[cellIndex(oldRow, oldColumn)] = nullptr;
    pieces[cellIndex(cell.row, cell.column)] = zerg;
    zerg->setRow(cell.row);
    zerg->setColumn(cell.column);
    zerg->setUnStableFlag(true);
    const eng::Vec2 centre = cellPosition(cell.row, cell.column);
    readyAfter(zerg, eng::MoveTo::create(cellsBetween(oldPosition, centre) * 0.18f, centre));
}

// A door opens while a zerg stands on one of its four side neighbours; diagonals do not count.
// Every door is set on each call, so it closes again once the zerg has gone.
void GameLayer::updateZergEnd() {
    static const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const PieceRef& door : doors) {
        bool open = false;
        for (const auto& step : steps) {
            const MosaroSprite* piece = pieceAt(door->getRow() + step[0], door->getColumn() + step[1]);
            if (piece && piece->isZerg()) open = true;
        }
        door->setZergDoorStatus(open);
    }
}

void GameLayer::updateZergRefreshParam() {
    std::vector<size_t> candidates;
    int wanted = 0;
    for (size_t i = 0; i < zergPositions.size(); ++i) {
        ZERGPOSPARAM& spawn = zergPositions[i];
        if (!spawn.enabled) continue;
        // The countdown goes on below zero while there is no room for another zerg, so the spawn
        // cell is ready as soon as there is.
        --spawn.countDown;
        wanted = spawn.maxZergs - static_cast<int>(zergs.size());
        if (spawn.countDown <= 0 && wanted > 0) {
            candidates.push_back(i);
            spawn.countDown = ZERGPOSPARAM::MAXREFRESHTIMES;
        }
    }
    if (wanted <= 0 || candidates.empty()) return;

    const int n = static_cast<int>(candidates.size());
    // Splits the draw into equal ranges: with n = 3 the bucket is 33, so 0 to 32 picks the first
    // candidate, 33 to 65 the second and 66 to 98 the third. The lower limit of 1 prevents a
    // division by zero when n exceeds 100.
    const int bucket = std::max(1, 100 / n);
    std::vector<size_t> chosen;
    while (static_cast<int>(chosen.size()) < wanted && static_cast<int>(chosen.size()) < n) {
        const int pick = GameUtil::randomNumber(0, 100) / bucket;
        // A draw past the last candidate (n = 3 and 99 gives 3) is drawn again, as is one
        // that falls on a candidate already chosen.
        if (pick >= n) continue;
        const size_t spawn = candidates[static_cast<size_t>(pick)];
        if (std::find(chosen.begin(), chosen.end(), spawn) != chosen.end()) continue;
        chosen.push_back(spawn);
    }
    for (size_t spawn : chosen) m_useProp->useZergRefresh(zergPositions[spawn].row, zergPositions[spawn].col);
}

void GameLayerUseProp::useZergRefresh(int row, int column) {
    GameLayer* layer = m_layer;
    if (!layer->isInBoard(row, column)) return;
    MosaroSprite* zerg = MosaroSprite::node({TYPE_ZERG, FLAG_ZERG}, row, column, 4, ROWCOL_NONE);
    zerg->setPosition(layer->cellPosition(row, column));
    // The old piece must go before the cell is overwritten, since it is found through that cell;
    // otherwise it would stay in its lists and in the scene.
    if (MosaroSprite* old = layer->pieces[layer->cellIndex(row, column)].get()) layer->takeOffBoard(old);
    layer->zergs.push_back(zerg);
    layer->pieces[layer->cellIndex(row, column)] = zerg;
    layer->boardNode->addChild(zerg, 1);
}

// Removes a piece from its cell, from the lists that may hold it and from the scene. The cell is
// cleared only if it still holds this piece, so a door whose cell a zerg has entered does not take
// the zerg off with it.
void GameLayer::takeOffBoard(MosaroSprite* piece) {
    if (!piece) return;
    // The cell and the lists may hold the last references, and the piece is still needed for
    // removeFromParent at the end.
    PieceRef hold(piece);
    const int row = piece->getRow(), column = piece->getColumn();
    if (isInBoard(row, column) && pieces[cellIndex(row, column)].get() == piece) pieces[cellIndex(row, column)] = nullptr;
    for (PieceList* list : {&zergs, &doors, &fishTanks, &eatPropMonsters, &bombs, &bombStepList}) removeFromList(*list, piece);
    explodedBombs.erase(std::remove(explodedBombs.begin(), explodedBombs.end(), piece), explodedBombs.end());
    fullFishTanks.erase(std::remove(fullFishTanks.begin(), fullFishTanks.end(), piece), fullFishTanks.end());
    piece->removeFromParent();
}
