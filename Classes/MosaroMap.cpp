/*
 * Reads a level once into per-cell tables and then deals starting boards from them. Loading takes
 * the board size first, because the layer tables are sized by it, then the layers, the plan of
 * start cells made from them, the parameter row and the map properties. Filling a game layer later
 * walks the cells row by row, turns each planned cell into a piece with its overlays, and then
 * swaps out pieces that already stand in a line. Types and bomb counts come from
 * GameUtil::randomNumber as the walk goes, so the order of the draws decides the board.
 */
#include "MosaroMap.h"

#include "BoardNode.h"
#include "JellySprite.h"
#include "MagicTerrainSprite.h"
#include "MosaroSprite.h"
#include "data/ParamInfoLoader.h"
#include "gamelayer/GameLayer.h"
#include "gamelayer/GameLayerUtil.h"
#include "gamelayer/ZergPosParam.h"
#include "utils/GameUtil.h"

#include "base/Log.h"
#include "tilemap/TMXMapInfo.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* LAYER_META = "meta";
constexpr const char* LAYER_ELEMENT = "element";
constexpr const char* LAYER_STATUS = "status";
constexpr const char* PROPERTY_TYPE = "type";
constexpr const char* PROPERTY_PROPTYPE = "proptype";
// "levels/level" comes before the level number in a level's file name.
constexpr size_t LEVEL_NAME_PREFIX = 12;
// cellType and drawType return references, so their "nothing here" answer must be a string that
// outlives the call.
const std::string EMPTY;

std::string property(const std::map<std::string, std::string>& properties, const char* name) {
    // A missing property reads as "", which std::atoi turns into 0, so callers need no separate
    // check for absent numbers.
    auto it = properties.find(name);
    return it == properties.end() ? std::string() : it->second;
}

// "element1:20, element2:20" into ranges by type; a name already present keeps its first
// range while the total still grows, and an item with no name is skipped.
void readChances(const std::string& text, ChanceTable& table) {
    for (const std::string& raw : GameUtil::split(text, ",")) {
        const std::string item = GameUtil::trim(raw);
        const size_t colon = item.find(':');
        const std::string name = item.substr(0, colon);
        if (name.empty()) continue;
        // A name without a colon gets weight 0 and so an empty range that no draw can hit.
        // "element1:20, element2:20" gives element1 [0, 20), element2 [20, 40) and a total of 40.
        const int weight = colon == std::string::npos ? 0 : std::atoi(item.c_str() + colon + 1);
        table.ranges.emplace(name, std::make_pair(table.total, table.total + weight));
        table.total += weight;
    }
}

// Exactly three integers, or three times -1.
std::vector<int> readThreeInts(const std::string& text) {
    const std::vector<std::string> items = GameUtil::split(text, ",");
    // Only the number of items is checked: "1, x, 3" gives 1, 0, 3, as std::atoi reads text that
    // is no number as 0.
    if (items.size() != 3) return {-1, -1, -1};
    std::vector<int> values;
    for (const std::string& item : items) values.push_back(std::atoi(GameUtil::trim(item).c_str()));
    return values;
}

} // namespace

MosaroMap* MosaroMap::create(const char* file) {
    auto* map = new MosaroMap();
    // A map that fails to load has not been autoreleased yet, so it is deleted directly and the
    // caller gets nullptr.
    if (!map->initWithTMXFile(file)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

MosaroMap::~MosaroMap() = default;

bool MosaroMap::initWithTMXFile(const char* file) {
    const std::string name = file ? file : "";
    mapInfo = eng::TMXMapInfo::create(name);
    if (!mapInfo) {
        eng::log("MosaroMap: cannot read the level file %s", name.c_str());
        return false;
    }
    rowCount = static_cast<int>(mapInfo->getMapSize().height);
    colCount = static_cast<int>(mapInfo->getMapSize().width);

    // A failed check below does not end the reading; it only turns the result to false, on which
    // create throws the whole map away.
    bool playable = true;
    if (mapInfo->getProperties().empty()) {
        ENG_ASSERT(false, "no map property found");
        playable = false;
    }
    if (!readLayers()) playable = false;
    planStartCells();

    // "levels/level37.tmx" gives 37, since std::atoi stops at the dot. A name of 12 characters or
    // fewer gives level 0. The number selects the parameter row, so renaming a level file changes
    // its moves, targets and scores.
    level = name.size() > LEVEL_NAME_PREFIX ? std::atoi(name.c_str() + LEVEL_NAME_PREFIX) : 0;
    const ParamInfo_Config& param = ParamInfoLoader::getInstance().getParamInfoConfig(level);
    moveCount = param.moves;

    readProperties();

    // A count of 0 means the type is no target and stays out of the table; -1 is kept.
    for (int i = 0; i < TARGET_TYPE_COUNT; ++i)
        if (param.targets[i] != 0) targets.emplace(TARGET_TYPES[i], param.targets[i]);

    // This must come after readProperties, which sets isBoss, and after the targets are filled. A
    // boss level uses only the names of its targets, so each count is expected to be -1.
    if (isBoss) {
        for (const auto& target : targets) {
            bossParam.targets.push_back(target.first);
            if (target.second != -1) ENG_ASSERT(false, "init tmx file -- error!");
        }
    }

    starScores = {param.oneStarScore, param.twoStarScore, param.threeStarScore, param.fourthScore};
    // Sorting makes the order independent of the parameter row: 5000, 2000, 9000, 12000 become
    // 2000, 5000, 9000, 12000.
    std::sort(starScores.begin(), starScores.end());
    return playable;
}

void MosaroMap::readProperties() {
    const auto& properties = mapInfo->getProperties();

    const std::vector<std::string> bombTime = GameUtil::split(property(properties, "bombtime"), ",");
    // "3, 6" sets the range 3 to 6; with any other number of items both bounds keep the values
    // they had.
    if (bombTime.size() == 2) {
        bombTimeMin = std::atoi(GameUtil::trim(bombTime[0]).c_str());
        bombTimeMax = std::atoi(GameUtil::trim(bombTime[1]).c_str());
    }

    readChances(property(properties, "chance"), chances);
    readChances(property(properties, "chancebomb"), bombChances);
    if (bombChances.ranges.empty()) {
        // Without a bomb table the bomb forms of the basic table are drawn with its weights.
        for (const auto& entry : chances.ranges)
            bombChances.ranges.emplace(TYPE_PREFIX_BOMB + entry.first, entry.second);
        bombChances.total = chances.total;
    }
    // The lists are made after the bomb fallback because drawType reads them and not the ranges.
    // Code that changes a table's ranges later must call listDraws again, or draws go on using the
    // old entries.
    chances.listDraws();
    bombChances.listDraws();

    const std::string boss = property(properties, "boss");
    // The other boss properties are read only when "boss" has a value, so "bosshp" alone does not
    // make a boss level.
    if (!boss.empty()) {
        isBoss = true;
        bossParam.name = boss;
        bossParam.hp = std::atoi(property(properties, "bosshp").c_str());
        for (const std::string& item : GameUtil::split(property(properties, "bossattacknum"), ","))
            bossParam.attackNum.push_back(std::atoi(GameUtil::trim(item).c_str()));
        bossParam.freq = readThreeInts(property(properties, "bossfreq"));
        bossParam.ultimateFreq = readThreeInts(property(properties, "ultimatefreq"));
    }

    zergRefresh = std::atoi(property(properties, "zergpos").c_str());
}

bool MosaroMap::readLayers() {
    const int cells = rowCount * colCount;
    // The tables get their full size before the layers are looked up, so an index inside the board
    // is valid even if a layer turns out to be missing.
    metaTypes.assign(cells, EMPTY);
    elementTypes.assign(cells, EMPTY);
    statusTypes.assign(cells, EMPTY);
    elementPropTypes.assign(cells, 0);
    blankCells.assign(cells, 0);

    const eng::TMXLayerInfo* meta = layerNamed(LAYER_META);
    const eng::TMXLayerInfo* element = layerNamed(LAYER_ELEMENT);
    const eng::TMXLayerInfo* status = layerNamed(LAYER_STATUS);
    if (!meta) {
        ENG_ASSERT(false, "no meta layer found");
        return false;
    }
    if (!element || !status) {
        ENG_ASSERT(false, "no meta or element or status layer found");
        return false;
    }

    auto readLayer = [&](const eng::TMXLayerInfo* layer, std::vector<std::string>& types, std::vector<int>* propTypes) {
        for (int row = 0; row < rowCount; ++row) {
            for (int column = 0; column < colCount; ++column) {
                // The reader takes the column first, while the tables here go by row first. A gid
                // of 0 is an empty tile, whose cell keeps "" and 0.
                const int gid = static_cast<int>(layer->gidAt(column, row));
                if (gid == 0) continue;
                const std::map<std::string, std::string>* tile = mapInfo->propertiesForGID(gid);
                if (!tile) continue;
                types[cellIndex(row, column)] = property(*tile, PROPERTY_TYPE);
                if (propTypes) (*propTypes)[cellIndex(row, column)] = std::atoi(property(*tile, PROPERTY_PROPTYPE).c_str());
            }
        }
    };
    readLayer(meta, metaTypes, nullptr);
    readLayer(element, elementTypes, &elementPropTypes);
    readLayer(status, statusTypes, nullptr);
    // Set after the meta layer is read, and only when all three layers exist.
    for (int i = 0; i < cells; ++i) blankCells[i] = metaTypes[i] == TYPE_BLANK ? 1 : 0;
    return true;
}

const eng::TMXLayerInfo* MosaroMap::layerNamed(const std::string& name) const {
    return mapInfo ? mapInfo->layerNamed(name) : nullptr;
}

const std::string& MosaroMap::cellType(const std::vector<std::string>& types, int row, int column) const {
    // The index is worked out from the current colCount, so the row and column counts must stay as
    // they were when the layers were read.
    if (row < 0 || column < 0 || row >= rowCount || column >= colCount || types.empty()) return EMPTY;
    return types[cellIndex(row, column)];
}

std::string MosaroMap::getRandomType(bool bomb) const { return drawType(bomb); }

void ChanceTable::listDraws() {
    // Emptied first so that the list can be made again after a change of ranges. The strings are
    // copied, and a reference drawType gave earlier is no longer valid after this.
    draws.clear();
    for (const auto& entry : ranges) draws.push_back({entry.second.first, entry.second.second, entry.first});
}

const std::string& MosaroMap::drawType(bool bomb) const {
    const ChanceTable& table = bomb ? bombChances : chances;
    // The upper end of a range is exclusive: with element1 [0, 20) and element2 [20, 40), r = 20
    // names element2. An empty table, or a number in the gap a repeated name left, matches nothing
    // and ends in the log line below.
    const int r = GameUtil::randomNumber(0, table.total);
    for (const ChanceTable::Draw& entry : table.draws)
        if (r >= entry.from && r < entry.to) return entry.type;
    eng::log("the chance have problem");
    return EMPTY;
}

std::string MosaroMap::getRandomOtherBaseType(const std::string& type) const {
    const ChanceTable& table = type.find(TYPE_PREFIX_BOMB) != std::string::npos ? bombChances : chances;
    // The loop further down ends only if some other type can really be drawn, so an entry counts
    // here only with a range wider than nothing. With element1 [0, 20) and element2 [20, 20),
    // asking for something other than element1 gives "".
    const bool another = std::any_of(table.ranges.begin(), table.ranges.end(), [&](const auto& entry) {
        return entry.first != type && entry.second.second > entry.second.first;
    });
    if (!another) {
        eng::log("MosaroMap: level %d has no other type than %s to draw", level, type.c_str());
        return std::string();
    }
    const bool bomb = &table == &bombChances;
    for (;;) {
        // Draws of the same type are thrown away and repeated, so the other types keep their
        // weights relative to each other. The number of draws used varies from call to call.
        std::string drawn = getRandomType(bomb);
        if (drawn != type && !drawn.empty()) return drawn;
    }
}

// Each call draws a new number between the two bounds; nothing is remembered.
int MosaroMap::getBombMaxTime() const { return GameUtil::randomNumber(bombTimeMin, bombTimeMax); }

void MosaroMap::planStartCells() {
    const size_t cells = metaTypes.size();
    startCells.assign(cells, StartCell());
    for (size_t i = 0; i < cells; ++i) {
        StartCell& cell = startCells[i];
        const std::string& meta = metaTypes[i];
        // A blank meta tile settles the cell: it stays Kind::None without flags, whatever the
        // other two layers hold there.
        if (meta == TYPE_BLANK) continue;
        if (meta == TYPE_JELLY)
            cell.flags |= FLAG_JELLY;
        else if (meta == TYPE_MAGICTERRAIN)
            cell.flags |= FLAG_MAGICTERRAIN;
        else if (meta == TYPE_ZERGPOS)
            cell.zergSpawn = true;

        const std::string& status = statusTypes[i];
        if (status == TYPE_BUBBLE)
            cell.flags |= FLAG_BUBBLE;
        else if (status == TYPE_MAGICTERRAIN)
            cell.flags |= FLAG_MAGICTERRAIN;

        const std::string& tile = elementTypes[i];
        // An empty element tile means a random piece, not a gap; a gap needs "blank" in the meta
        // or element layer. A jelly meta tile with a bubble status and no element tile becomes
        // Random with FLAG_JELLY and FLAG_BUBBLE.
        if (tile.empty() || tile == TYPE_RANDOM) {
            cell.kind = StartCell::Kind::Random;
        } else if (tile == TYPE_RANDOMBOMB) {
            cell.kind = StartCell::Kind::RandomBomb;
        } else if (tile != TYPE_BLANK) {
            cell.kind = StartCell::Kind::Fixed;
            // A fixed type is known now, so its bits join the plan here; a drawn type's bits are
            // added when the piece is made.
            cell.flags |= getAttrMaskBit(tile);
            if (tile == TYPE_COMPOSE3) cell.propType = elementPropTypes[i];
        }
    }
}

int32_t MosaroMap::drawnTypeBits(const std::string& type) {
    // A type's bits are worked out at its first request and then found by name. They are never
    // renewed, so they must depend on the name alone.
    for (const auto& known : drawnBits)
        if (known.first == type) return known.second;
    drawnBits.emplace_back(type, getAttrMaskBit(type));
    return drawnBits.back().second;
}

MosaroSprite* MosaroMap::getInitMosaroSprite(int row, int column) {
    if (row < 0 || column < 0 || row >= rowCount || column >= colCount || startCells.empty()) return nullptr;
    const int i = cellIndex(row, column);
    const StartCell& cell = startCells[static_cast<size_t>(i)];
    // This comes before the check for a piece, so a spawn cell whose element tile is blank is
    // still listed. Each call appends another entry.
    if (cell.zergSpawn && gameLayer) {
        ZERGPOSPARAM spawn;
        spawn.enabled = true;
        spawn.row = row;
        spawn.col = column;
        spawn.maxZergs = zergRefresh;
        spawn.countDown = ZERGPOSPARAM::MAXREFRESHTIMES;
        gameLayer->zergPositions.push_back(spawn);
    }
    if (cell.kind == StartCell::Kind::None) return nullptr;

    MOSAROELEMENT element;
    element.attributes = cell.flags;
    if (cell.kind == StartCell::Kind::Fixed) {
        element.type = elementTypes[static_cast<size_t>(i)];
    } else {
        element.type = getRandomType(cell.kind == StartCell::Kind::RandomBomb);
        element.attributes |= drawnTypeBits(element.type);
    }
    // Drawn for every piece, bomb or not, and after the type. Skipping it for other pieces would
    // shift all later draws of the board.
    const int bombTime = getBombMaxTime();
    const auto direction = static_cast<ROWCOLPROPTYPE>(cell.propType);
    return gameLayer ? gameLayer->startPiece(element, row, column, bombTime, direction)
                     : MosaroSprite::node(element, row, column, bombTime, direction);
}

bool MosaroMap::checkAutoMatch() {
    if (!gameLayer || !gameLayer->getUtil()) return true;
    GameLayer* layer = gameLayer;
    GameLayerUtil* util = layer->getUtil();
    const int cells = rowCount * colCount;
    // A layout that cannot be freed of its lines (a table of one type, fixed tiles in a
    // line) must not hold the level for ever: after this many replacements the rest stays.
    int replacementsLeft = cells * 100;

    // A replacement changes the lines of its own row and column only, and no cell before it
    // in the scan was part of a line then (a cell whose type cannot be replaced stays in its
    // line and is passed over again): only the two cells left of it and the two above it
    // can have joined one. Scanning again from the first of those finds what a scan from
    // the first cell would, with the same draws in the same order.
    int from = 0;
    bool restart = true;
    while (restart) {
        restart = false;
        // The scan stops at the first piece it replaces, because the new type can complete a line
        // with cells already passed.
        for (int i = from; i < cells; ++i) {
            MosaroSprite* old = layer->pieces[i].get();
            if (!old || !util->checkSelfMatch(old)) continue;
            const std::string type = getRandomOtherBaseType(old->getType());
            if (type.empty()) continue;
            if (replacementsLeft-- <= 0) {
                eng::log("MosaroMap: level %d keeps a starting line it cannot replace", level);
                restart = false;
                break;
            }
            // The new piece takes over the old one's attributes and cell, so the overlay flags
            // survive the change of type.
            MosaroSprite* fresh = layer->getPiecePool().node({type, old->getAttributes()}, old->getRow(),
                                                             old->getColumn(), getBombMaxTime(), ROWCOL_NONE);
            fresh->setPosition(old->getPosition());
            eng::Node* parent = old->getParent();
            // Clearing the slot and leaving the parent may drop the last references to the old
            // piece; this one keeps it alive until the pool has it.
            GameLayer::PieceRef hold(old);
            layer->pieces[i] = nullptr;
            old->removeFromParent();
            layer->getPiecePool().give(old);
            if (parent) parent->addChild(fresh, 1);
            layer->pieces[i] = fresh;
            // With 9 columns and i = 40 (row 4, column 4) the scan resumes at 22, two rows up, and
            // so passes 22 and 31 above and 38 and 39 to the left again.
            from = std::max(0, i - 2 * colCount);
            restart = true;
            break;
        }
    }
    // Bombs are listed only now, so the list holds no piece that was replaced above.
    for (int i = 0; i < cells; ++i) {
        MosaroSprite* piece = layer->pieces[i].get();
        if (piece && piece->isBomb()) layer->bombs.push_back(piece);
    }
    return true;
}

void MosaroMap::initGameLayer(GameLayer* layer) {
    if (!layer) return;
    // Set before the walk, since getInitMosaroSprite and checkAutoMatch both work on this layer.
    gameLayer = layer;
    const size_t cells = static_cast<size_t>(rowCount) * colCount;
    if (layer->pieces.size() != cells) layer->pieces.assign(cells, nullptr);
    if (layer->jellies.size() != cells) layer->jellies.assign(cells, nullptr);
    if (layer->terrains.size() != cells) layer->terrains.assign(cells, nullptr);
    if (layer->maze.size() != cells) layer->maze.assign(cells, 0);
    // The zergs' walk grid: 1 where a zerg cannot step.
    std::vector<unsigned char> walk(cells, 0);
    eng::Node* board = layer->boardNode.get();

    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < colCount; ++column) {
            const int i = cellIndex(row, column);
            // Emptied first, so a cell that gets no piece or overlay this time does not keep one
            // from an earlier board.
            layer->pieces[i] = nullptr;
            layer->jellies[i] = nullptr;
            layer->terrains[i] = nullptr;
            MosaroSprite* piece = getInitMosaroSprite(row, column);
            if (!piece) {
                // A cell without a piece is closed in both grids; a piece that zergs cannot cross
                // closes only the walk grid.
                layer->maze[i] = 1;
                walk[i] = 1;
                continue;
            }
            if (!piece->isZergWalkable()) walk[i] = 1;
            const eng::Vec2 position = layer->cellPosition(row, column);
            const int32_t attributes = piece->getAttributes();
            // The overlays come from the piece's attributes, so a cell without a piece gets none.
            // They are added without a z-order, while the piece goes in at 1 or 2 and covers them.
            if (attributes & FLAG_JELLY) {
                if (JellySprite* jelly = JellySprite::node(row, column)) {
                    jelly->setPosition(position);
                    if (board) board->addChild(jelly);
                    layer->jellies[i] = jelly;
                }
            }
            if (attributes & FLAG_MAGICTERRAIN) {
                if (MagicTerrainSprite* terrain = MagicTerrainSprite::node(row, column)) {
                    terrain->setPosition(position);
                    if (board) board->addChild(terrain);
                    layer->terrains[i] = terrain;
                }
            }
            // A piece joins every list whose flag it has. The lists are appended to and not
            // cleared here, so a layer filled again must come with them empty.
            if (attributes & FLAG_ZERG) layer->zergs.push_back(piece);
            if (attributes & FLAG_MINIFISHTANK) layer->fishTanks.push_back(piece);
            if (attributes & FLAG_EATPROPMONSTER) layer->eatPropMonsters.push_back(piece);
            if (attributes & FLAG_END) layer->doors.push_back(piece);
            piece->setPosition(position);
            const int z = (attributes & FLAG_EATPROPMONSTER) ? 2 : 1;
            // startPiece may hand back a piece that already hangs on the board; it is not added
            // twice, only reordered when its z differs.
            if (board && piece->getParent() != board)
                board->addChild(piece, z);
            else if (board && piece->getZOrder() != z)
                board->reorderChild(piece, z);
            layer->pieces[i] = piece;
        }
    }

    layer->releaseUnusedStartPieces();
    // Lines can be judged only once the whole board stands, so this waits for the end of the walk.
    checkAutoMatch();
    // The path finder takes the width before the height, the reverse of the row and column order
    // used elsewhere here.
    layer->initPathFinder(walk, colCount, rowCount);
    if (isBoss) layer->createBoss(bossParam);
}
