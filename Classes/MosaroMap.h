// A loaded level: the board size and the per-cell tile types of the level's TMX file (layers
// "meta", "element", "status"), the moves, targets and star scores of its parameter row, the
// random-draw tables every new basic piece of the level comes from, the bomb count range,
// the zerg refresh count and the boss parameters. It fills a game layer with the level's
// starting board.
// Depends on the engine's TMX reader, the parameter table, GameUtil's random generator and
// the piece model.
#pragma once

#include "BossParam.h"
#include "ElementDefine.h"
#include "TypeCounts.h"

#include "base/Ref.h"
#include "base/RefPtr.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class TMXMapInfo;
struct TMXLayerInfo;
} // namespace eng

class GameLayer;
class MosaroSprite;

// A weighted draw table: each type owns the half-open range [first, second) of [0, total).
struct ChanceTable {
    std::map<std::string, std::pair<int, int>> ranges;
    int total = 0;
};

class MosaroMap : public eng::Ref {
public:
    static MosaroMap* create(const char* file);
    ~MosaroMap() override;
    bool initWithTMXFile(const char* file);

    int getRowCount() const { return rowCount; }
    void setRowCount(int rows) { rowCount = rows; }
    int getColCount() const { return colCount; }
    void setColCount(int cols) { colCount = cols; }
    int getMoveCount() const { return moveCount; }
    void setMoveCount(int moves) { moveCount = moves; }

    eng::TMXMapInfo* getMapInfo() const { return mapInfo.get(); }
    // The map description's layer of that name, or nullptr.
    const eng::TMXLayerInfo* layerNamed(const std::string& name) const;

    // A type drawn from bombChances (bomb) or chances; "" with a log line when the table
    // holds no range for the draw.
    std::string getRandomType(bool bomb) const;
    // The same draw, naming the table's own entry (valid while the table stays as it is).
    const std::string& drawType(bool bomb) const;
    // Draws until the type differs from `type`, from bombChances when `type` contains
    // "bomb". A table that cannot give another type gives "" (with a log line) instead of
    // drawing for ever.
    std::string getRandomOtherBaseType(const std::string& type) const;
    static int32_t getAttrMaskBit(const std::string& type) { return attrMaskOfType(type); }
    // The same for a type the level's tables drew (a new board's cells, the refill),
    // known by the address of the table entry drawType named, else remembered by name (a
    // level's tables hold a handful).
    int32_t drawnTypeBits(const std::string& type);
    int getBombMaxTime() const;
    // The map marks the cell "blank" (false off the map). Asked for many cells of every
    // gravity pass, so answered here from one byte per cell.
    bool isBlankGrid(int row, int column) const {
        if (row < 0 || column < 0 || row >= rowCount || column >= colCount) return false;
        return isBlankCell(static_cast<size_t>(cellIndex(row, column)));
    }
    // The same by cell index, row * colCount + column (false past the last cell).
    bool isBlankCell(size_t index) const { return index < blankCells.size() && blankCells[index] != 0; }

    // The piece of a cell at level start, or nullptr for a cell without one.
    MosaroSprite* getInitMosaroSprite(int row, int column);
    // Replaces pieces of starting lines of three until none is left; returns true.
    bool checkAutoMatch();
    // Fills the layer: pieces, overlays, piece lists, mazes, path finder and boss.
    void initGameLayer(GameLayer* layer);

    // The cell's tile type in a layer ("" for an empty tile or one without "type").
    const std::string& metaType(int row, int column) const { return cellType(metaTypes, row, column); }
    const std::string& elementType(int row, int column) const { return cellType(elementTypes, row, column); }
    const std::string& statusType(int row, int column) const { return cellType(statusTypes, row, column); }

    int rowCount = 0;
    int colCount = 0;
    int moveCount = 0;
    int level = 0;
    GameLayer* gameLayer = nullptr;  // the layer being filled (not retained: it retains the map)
    eng::RefPtr<eng::TMXMapInfo> mapInfo;
    TypeCounts targets;  // type name -> count to collect (-1: not countable)
    ChanceTable chances;
    ChanceTable bombChances;
    int bombTimeMin = 4;
    int bombTimeMax = 4;
    int zergRefresh = 0;
    bool isBoss = false;
    BOSSPARAM bossParam;
    std::vector<int> starScores;  // four scores, ascending

private:
    MosaroMap() = default;
    bool readLayers();
    void readProperties();
    const std::string& cellType(const std::vector<std::string>& types, int row, int column) const;
    int cellIndex(int row, int column) const { return row * colCount + column; }

    // A cell's starting piece as far as the layers decide it, worked out once when the level
    // is read (a reset board is made from it again for every play): where its type comes
    // from, the bits the tiles give it, and whether zergs spawn there.
    struct StartCell {
        enum class Kind : unsigned char { None, Random, RandomBomb, Fixed };
        Kind kind = Kind::None;
        bool zergSpawn = false;
        int32_t flags = 0;  // of the meta and status tiles, and of a fixed type
        int propType = 0;   // the direction of a fixed row/column special
    };
    void planStartCells();

    // Per cell, row * colCount + column: the "type" property of each layer's tile, and the
    // "proptype" of the element tile (0 when absent).
    std::vector<std::string> metaTypes;
    std::vector<std::string> elementTypes;
    std::vector<std::string> statusTypes;
    std::vector<int> elementPropTypes;
    std::vector<unsigned char> blankCells;  // 1 where the meta tile says "blank"
    std::vector<StartCell> startCells;
    std::vector<std::pair<std::string, int32_t>> drawnBits;

    // The entries of a draw table in the table's order, as drawType reads them for every
    // new piece: the table's own entry and the bits of its type. Made when the tables are
    // read; a table whose number of entries changed after that is read by itself.
    struct Draw {
        const std::pair<const std::string, std::pair<int, int>>* entry;
        int32_t bits;
    };
    void listDraws();
    // The list of the table, or nullptr when it no longer matches the table.
    const std::vector<Draw>* drawsOf(const ChanceTable& table) const {
        const std::vector<Draw>& list = &table == &bombChances ? bombDraws : draws;
        return list.size() == table.ranges.size() ? &list : nullptr;
    }
    std::vector<Draw> draws;      // of chances
    std::vector<Draw> bombDraws;  // of bombChances
    mutable const Draw* lastDraw = nullptr;  // the entry drawType named last, if listed
};
