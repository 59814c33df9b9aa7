/*
 * Works out what a type name means on the board: its attribute bits, its colour, the special it
 * turns into, and whether two names are of one kind. The string rules read the names directly. The
 * id rules go through one process-wide table that typeIdOf fills, and give the same answers from
 * remembered results. The table only grows and has no lock, so an id stays valid once it is given
 * out.
 */
#include "ElementDefine.h"

#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The colour digit when text is exactly prefix followed by one digit 1..5, else 0.
int colourAfter(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() != n + 1 || text.compare(0, n, prefix) != 0) return 0;
    char d = text[n];
    return (d >= '1' && d <= '0' + ELEMENT_COLOUR_COUNT) ? d - '0' : 0;
}

} // namespace

int32_t attrMaskOfType(const std::string& type) {
    static const struct {
        const char* name;
        int32_t flag;
    } exact[] = {
        {TYPE_ICE, FLAG_ICE},
        {TYPE_ICE2, FLAG_ICE2},
        {TYPE_ICE2MAGICTERRAIN, FLAG_ICE2MAGICTERRAIN},
        {TYPE_SHELL, FLAG_SHELL},
        {TYPE_ZERG, FLAG_ZERG},
        {TYPE_END, FLAG_END},
        {TYPE_MINIFISHTANK, FLAG_MINIFISHTANK},
        {TYPE_EATPROPMONSTER, FLAG_EATPROPMONSTER},
        {TYPE_BUBBLE, FLAG_BUBBLE},
    };
    // Whole names are compared, so "ice2" is not taken for "ice". The prefix tests below then
    // catch the families: "bombelement2" gets 1 | 2 = 3.
    for (const auto& e : exact) {
        if (type == e.name) return e.flag;
    }
    if (startsWith(type, TYPE_PREFIX_ELEMENT)) return FLAG_BASIC;
    if (startsWith(type, TYPE_PREFIX_BOMB)) return FLAG_BASIC | FLAG_BOMB;
    if (startsWith(type, TYPE_PREFIX_COMPOSE)) return FLAG_PROP;
    return 0;
}

bool isFullPiece(int32_t attributes, int shellStage, int fishTankLevel, int bombCount) {
    if (maskIsShell(attributes)) return shellStage == 3;
    if (maskIsMiniFishTank(attributes)) return fishTankLevel == 3;
    return !(maskIsBomb(attributes) && bombCount > 0);
}

bool isSameKindOfTypes(const std::string& typeA, int32_t attributesA, const std::string& typeB,
                       int32_t attributesB) {
    if (typeA == typeB) return true;
    if (maskIsBomb(attributesA)) return typeA.find(typeB) != std::string::npos;
    if (maskIsBomb(attributesB)) return typeB.find(typeA) != std::string::npos;
    return false;
}

int colourOfType(const std::string& type) {
    // The match is anchored at the start, so "bombelement4" fails the first test and gets its 4
    // from the second.
    if (int k = colourAfter(type, TYPE_PREFIX_ELEMENT)) return k;
    if (int k = colourAfter(type, TYPE_PREFIX_BOMBELEMENT)) return k;
    return colourAfter(type, TYPE_PREFIX_COMPOSE);
}

std::string propTypeOf(const std::string& type, int32_t attributes, int composeCount) {
    int k = colourAfter(type, TYPE_PREFIX_ELEMENT);
    if (k == 0) k = colourAfter(type, TYPE_PREFIX_BOMBELEMENT);
    // With composeCount 3, "bombelement2" gives "compose2", while "element4" falls through and,
    // having no prop bit, gives "".
    if (k > 0 && k <= composeCount) return COMPOSE_TYPES[k - 1];
    if (maskIsPropType(attributes)) return type;
    return std::string();
}

bool isRowColPropType(const std::string& propType) { return propType == TYPE_COMPOSE3; }

namespace {

struct TypeNames {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // a deque: a name keeps its address as more are added
    // contains[a][b]: 1 when name b occurs in name a, 0 when not, -1 not yet worked out.
    std::vector<std::vector<signed char>> contains;
};

TypeNames& typeNames() {
    static TypeNames table;
    return table;
}

bool nameContains(int a, int b) {
    TypeNames& t = typeNames();
    std::vector<signed char>& row = t.contains[static_cast<size_t>(a)];
    // Both ids must come from typeIdOf. A row is widened to the present name count only when a
    // newer name is asked about, and its added entries start at -1.
    if (row.size() <= static_cast<size_t>(b)) row.resize(t.names.size(), -1);
    signed char& known = row[static_cast<size_t>(b)];
    if (known < 0) known = t.names[static_cast<size_t>(a)].find(t.names[static_cast<size_t>(b)]) != std::string::npos;
    return known != 0;
}

} // namespace

int typeIdOf(const std::string& type) {
    TypeNames& t = typeNames();
    auto it = t.ids.find(type);
    if (it != t.ids.end()) return it->second;
    // The id is the index of the name in names and of its row in contains, so both must grow
    // together with ids.
    const int id = static_cast<int>(t.names.size());
    t.ids.emplace(type, id);
    t.names.push_back(type);
    t.contains.emplace_back();
    return id;
}

const std::string& typeNameOf(int typeId) {
    static const std::string none;
    const TypeNames& t = typeNames();
    return typeId >= 0 && static_cast<size_t>(typeId) < t.names.size() ? t.names[static_cast<size_t>(typeId)] : none;
}

bool typeNameContains(int typeId, int partId) {
    return nameContains(typeId, partId);
}

bool isSameKindOfTypeIds(int typeIdA, int32_t attributesA, int typeIdB, int32_t attributesB) {
    if (typeIdA == typeIdB) return true;
    // Containment is tested one way only: "bombelement2" goes with "element2" but not with
    // "bombelement3".
    if (maskIsBomb(attributesA)) return nameContains(typeIdA, typeIdB);
    if (maskIsBomb(attributesB)) return nameContains(typeIdB, typeIdA);
    return false;
}
