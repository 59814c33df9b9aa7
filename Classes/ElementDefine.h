// The piece vocabulary every board rule speaks: the type names of pieces, overlays and
// map placeholders, the attribute bits (ELEMENTFLAG) and the masks the movement rules
// test, the piece descriptor (MOSAROELEMENT), the direction of a row/column special
// (ROWCOLPROPTYPE), the board cell (GRID), the target columns of the parameter table,
// and the pure rules that need nothing but a type name and an attribute mask.
// The piece sprite and its views build on this header; it depends on the standard
// library only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Type names --------------------------------------------------------------------
// A piece's behaviour is carried by its type name and its attribute mask only, so these
// strings are compared everywhere; always use the constants.

constexpr const char* TYPE_PREFIX_ELEMENT = "element";
constexpr const char* TYPE_PREFIX_BOMB = "bomb";  // a name beginning with it is a bomb piece
constexpr const char* TYPE_PREFIX_BOMBELEMENT = "bombelement";
constexpr const char* TYPE_PREFIX_COMPOSE = "compose";

// "element0" is a target name only: a fish of any colour.
constexpr const char* TYPE_ELEMENT0 = "element0";
constexpr const char* TYPE_ELEMENT1 = "element1";
constexpr const char* TYPE_ELEMENT2 = "element2";
constexpr const char* TYPE_ELEMENT3 = "element3";
constexpr const char* TYPE_ELEMENT4 = "element4";
constexpr const char* TYPE_ELEMENT5 = "element5";
constexpr const char* TYPE_BOMBELEMENT1 = "bombelement1";
constexpr const char* TYPE_BOMBELEMENT2 = "bombelement2";
constexpr const char* TYPE_BOMBELEMENT3 = "bombelement3";
constexpr const char* TYPE_BOMBELEMENT4 = "bombelement4";
constexpr const char* TYPE_BOMBELEMENT5 = "bombelement5";
constexpr const char* TYPE_COMPOSE1 = "compose1";
constexpr const char* TYPE_COMPOSE2 = "compose2";
constexpr const char* TYPE_COMPOSE3 = "compose3";  // the row/column special
constexpr const char* TYPE_COMPOSE4 = "compose4";
constexpr const char* TYPE_COMPOSE5 = "compose5";
constexpr const char* TYPE_COMPOSE_UNIVERSAL = "compose_universal";
constexpr const char* TYPE_UNIVERSAL = "universal";  // the sixth prop kind; carries no bits
constexpr const char* TYPE_ICE = "ice";
constexpr const char* TYPE_ICE2 = "ice2";
constexpr const char* TYPE_ICE2MAGICTERRAIN = "ice2magicterrain";
constexpr const char* TYPE_SHELL = "shell";
constexpr const char* TYPE_ZERG = "zerg";
constexpr const char* TYPE_END = "end";  // the door zergs walk to
constexpr const char* TYPE_MINIFISHTANK = "minifishtank";
constexpr const char* TYPE_EATPROPMONSTER = "eatpropmonster";
constexpr const char* TYPE_BUBBLE = "bubble";
constexpr const char* TYPE_JELLY = "jelly";
constexpr const char* TYPE_MAGICTERRAIN = "magicterrain";
constexpr const char* TYPE_ZERGPOS = "zergpos";
constexpr const char* TYPE_BLANK = "blank";            // not part of the board
constexpr const char* TYPE_RANDOM = "random";          // map placeholder: a basic type from the chances
constexpr const char* TYPE_RANDOMBOMB = "randombomb";  // map placeholder: a bomb type from the bomb chances

constexpr int ELEMENT_COLOUR_COUNT = 5;
// Indexed by colour − 1.
constexpr const char* ELEMENT_TYPES[ELEMENT_COLOUR_COUNT] = {TYPE_ELEMENT1, TYPE_ELEMENT2, TYPE_ELEMENT3,
                                                             TYPE_ELEMENT4, TYPE_ELEMENT5};
constexpr const char* BOMBELEMENT_TYPES[ELEMENT_COLOUR_COUNT] = {TYPE_BOMBELEMENT1, TYPE_BOMBELEMENT2,
                                                                 TYPE_BOMBELEMENT3, TYPE_BOMBELEMENT4,
                                                                 TYPE_BOMBELEMENT5};
constexpr const char* COMPOSE_TYPES[ELEMENT_COLOUR_COUNT] = {TYPE_COMPOSE1, TYPE_COMPOSE2, TYPE_COMPOSE3,
                                                             TYPE_COMPOSE4, TYPE_COMPOSE5};
// The six prop kinds in their fixed order: the five specials, then "universal".
constexpr int PROP_KIND_COUNT = 6;
constexpr const char* PROP_KINDS[PROP_KIND_COUNT] = {TYPE_COMPOSE1, TYPE_COMPOSE2, TYPE_COMPOSE3,
                                                     TYPE_COMPOSE4, TYPE_COMPOSE5, TYPE_UNIVERSAL};

// The target columns of the level parameter table (columns 3 to 13), in column order.
constexpr int TARGET_TYPE_COUNT = 11;
constexpr const char* TARGET_TYPES[TARGET_TYPE_COUNT] = {TYPE_ELEMENT0, TYPE_ELEMENT1, TYPE_ELEMENT2, TYPE_ELEMENT3,
                                                         TYPE_ELEMENT4, TYPE_ELEMENT5, TYPE_BUBBLE,   TYPE_SHELL,
                                                         TYPE_ZERG,     TYPE_ICE,      TYPE_ICE2};

// ---- Attribute bits ----------------------------------------------------------------

// One 32-bit signed mask of OR-ed bits per piece.
enum ELEMENTFLAG : int32_t {
    FLAG_BASIC = 1,              // a basic, matchable piece (plain or bomb)
    FLAG_BOMB = 2,               // carries a bomb countdown
    FLAG_PROP = 4,               // a special piece (a "compose" type)
    FLAG_JELLY = 8,              // a jelly tile lies under the piece
    FLAG_MAGICTERRAIN = 16,      // magic terrain lies under the piece
    FLAG_BUBBLE = 32,            // covered by a bubble
    FLAG_ICE = 64,               // ice
    FLAG_ICE2 = 128,             // double ice
    FLAG_ICE2MAGICTERRAIN = 256, // double ice on magic terrain
    FLAG_SHELL = 512,            // shell
    FLAG_ZERG = 1024,            // zerg monster
    FLAG_END = 2048,             // zerg door
    FLAG_MINIFISHTANK = 4096,    // mini fish tank
    FLAG_EATPROPMONSTER = 8192,  // eat-prop monster
};

// A piece with any of these bits may not be swapped: bubble, ice, ice2,
// ice2magicterrain, shell, zerg, end, minifishtank, eatpropmonster.
constexpr int32_t MASK_NOT_MOVABLE = 0x3FE0;
// A piece with any of these bits does not fall: as above, except that zergs and eat-prop
// monsters fall.
constexpr int32_t MASK_NOT_DROPPABLE = 0x1BE0;
// A cell whose piece has any of these bits blocks a zerg: jelly, bubble, ice, ice2,
// shell, zerg, minifishtank, eatpropmonster.
constexpr int32_t MASK_NOT_ZERG_WALKABLE = 0x36E8;

// ---- Records -----------------------------------------------------------------------

// What a piece is built from.
struct MOSAROELEMENT {
    std::string type;
    int32_t attributes = 0;
};

// Direction of a row/column special.
enum ROWCOLPROPTYPE : int32_t {
    ROWCOL_NONE = 0,
    ROWCOL_COLUMN = 1,  // clears a column
    ROWCOL_ROW = 2,     // clears a row
};

// A board cell; row 0 is the top row, column 0 the left column.
struct GRID {
    int32_t row = 0;
    int32_t column = 0;

    GRID() = default;
    GRID(int32_t r, int32_t c) : row(r), column(c) {}
    bool operator==(const GRID& o) const { return row == o.row && column == o.column; }
    bool operator!=(const GRID& o) const { return !(*this == o); }
    // Row first, then column.
    bool operator<(const GRID& o) const { return row != o.row ? row < o.row : column < o.column; }
};

// ---- Rules on type names and masks -------------------------------------------------

// The attribute bits a type name gives by itself: an exact obstacle name gives its one
// flag; otherwise "element…" gives FLAG_BASIC, "bomb…" FLAG_BASIC | FLAG_BOMB,
// "compose…" FLAG_PROP, and anything else (such as "universal") 0.
int32_t attrMaskOfType(const std::string& type);

inline bool maskIsBasicType(int32_t a) { return (a & FLAG_BASIC) != 0; }
inline bool maskIsBomb(int32_t a) { return (a & FLAG_BOMB) != 0; }
inline bool maskIsPropType(int32_t a) { return (a & FLAG_PROP) != 0; }
inline bool maskIsShell(int32_t a) { return (a & FLAG_SHELL) != 0; }
inline bool maskIsZerg(int32_t a) { return (a & FLAG_ZERG) != 0; }
inline bool maskIsZergEnd(int32_t a) { return (a & FLAG_END) != 0; }
inline bool maskIsMiniFishTank(int32_t a) { return (a & FLAG_MINIFISHTANK) != 0; }
// May be swapped. A mask of 0 (a "universal" prop) neither moves nor drops.
inline bool maskCanMove(int32_t a) { return a != 0 && (a & MASK_NOT_MOVABLE) == 0; }
// Falls under gravity.
inline bool maskCanDrop(int32_t a) { return a != 0 && (a & MASK_NOT_DROPPABLE) == 0; }
// An item may be used on it: anything covered by a bubble, otherwise anything that is
// neither a prop nor a door.
inline bool maskIsPropRemoveEnable(int32_t a) {
    return (a & FLAG_BUBBLE) != 0 || (a & (FLAG_PROP | FLAG_END)) == 0;
}
inline bool maskIsZergWalkable(int32_t a) { return (a & MASK_NOT_ZERG_WALKABLE) == 0; }

// A shell is full at stage 3, a mini fish tank at level 3; any other piece is full unless
// it is a bomb whose count is still above 0.
bool isFullPiece(int32_t attributes, int shellStage, int fishTankLevel, int bombCount);

// Equal type names, or a bomb whose type name contains the other's ("bombelement2" and
// "element2").
bool isSameKindOfTypes(const std::string& typeA, int32_t attributesA, const std::string& typeB,
                       int32_t attributesB);

// A small number standing for a type name: equal names get equal numbers within the
// process (each name is interned the first time it is seen), so the board rules that run
// for every cell compare numbers instead of strings. Main thread only, like the board.
int typeIdOf(const std::string& type);
// The name a number stands for (the inverse of typeIdOf), valid for the whole process; ""
// for a number never given out.
const std::string& typeNameOf(int typeId);
// isSameKindOfTypes on interned names; the answer for each pair is worked out once.
bool isSameKindOfTypeIds(int typeIdA, int32_t attributesA, int typeIdB, int32_t attributesB);
// The name of partId occurs in the name of typeId; worked out once for each pair.
bool typeNameContains(int typeId, int partId);

// One remembered fact of typeFactOf.
template <typename T>
struct TypeFact {
    T value{};
    bool known = false;
};

// Works out and remembers the fact of a number not asked before (kept out of line, so that
// a known fact is one array read where it is asked).
template <typename T, T (*Fact)(const std::string&)>
T learnTypeFact(std::vector<TypeFact<T>>& facts, int typeId) {
    if (typeId < 0) return Fact(typeNameOf(typeId));
    const size_t i = static_cast<size_t>(typeId);
    if (i >= facts.size()) facts.resize(i + 1);
    facts[i].value = Fact(typeNameOf(typeId));
    facts[i].known = true;
    return facts[i].value;
}

// A fact about type names kept by type number: Fact(name) is worked out the first time a
// number is asked and remembered for the process. Main thread only, like the numbers.
template <typename T, T (*Fact)(const std::string&)>
inline T typeFactOf(int typeId) {
    static std::vector<TypeFact<T>> facts;
    const size_t i = static_cast<size_t>(typeId);
    if (i < facts.size() && facts[i].known) return facts[i].value;
    return learnTypeFact<T, Fact>(facts, typeId);
}

// The colour digit 1..5 of "element<k>", "bombelement<k>" or "compose<k>"; 0 for any
// other name.
int colourOfType(const std::string& type);

// The special a piece would turn into: "compose<k>" for a basic piece of colour k while
// k is at most the number of unlocked special kinds; a prop's own type; otherwise "".
std::string propTypeOf(const std::string& type, int32_t attributes, int composeCount);

// True for the row/column special's prop type, "compose3".
bool isRowColPropType(const std::string& propType);
