// Counts by piece type: what a level asks to collect (-1: a type that is not counted, as on a
// boss level) and what it has collected. It reads and writes like a map of names (in name
// order, as the HUD, the dialogs and the end of the level list them; a type has an entry from
// the first time it is counted), and by interned type number (typeIdOf) for the rules that
// ask about every removed piece and every frame, where a lookup is an array index.
//
// Depends on ElementDefine's type numbers only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TypeCounts {
public:
    using Map = std::map<std::string, int>;
    using value_type = Map::value_type;
    using const_iterator = Map::const_iterator;
    using iterator = Map::const_iterator;

    TypeCounts() = default;
    TypeCounts(std::initializer_list<value_type> entries);
    TypeCounts(const TypeCounts& other) { *this = other; }
    TypeCounts& operator=(const TypeCounts& other);

    // The type's count, made 0 when the type has no entry yet.
    int& operator[](const std::string& type);
    int& entry(int typeId) {  // typeId as typeIdOf gives it
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() && m_byId[i] ? *m_byId[i] : *add(typeId);
    }
    // Adds the entry unless the type has one already (then the count stays).
    void emplace(const std::string& type, int count);
    void clear();

    // The count of the type's entry, or nullptr when the type has none.
    const int* countOf(int typeId) const {
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() ? m_byId[i] : nullptr;
    }
    bool has(int typeId) const { return countOf(typeId) != nullptr; }
    // The type's count; 0 when it has no entry.
    int get(int typeId) const {
        const int* count = countOf(typeId);
        return count ? *count : 0;
    }
    // The entries as (type number, count), in name order.
    const std::vector<std::pair<int, const int*>>& numbered() const { return m_numbered; }

    // The entries in name order.
    const Map& byName() const { return m_byName; }
    size_t count(const std::string& type) const { return m_byName.count(type); }
    const_iterator find(const std::string& type) const { return m_byName.find(type); }
    const_iterator begin() const { return m_byName.begin(); }
    const_iterator end() const { return m_byName.end(); }
    bool empty() const { return m_byName.empty(); }
    size_t size() const { return m_byName.size(); }

    friend bool operator==(const TypeCounts& a, const TypeCounts& b) { return a.m_byName == b.m_byName; }
    friend bool operator==(const TypeCounts& a, const Map& b) { return a.m_byName == b; }
    friend bool operator==(const Map& a, const TypeCounts& b) { return a == b.m_byName; }

private:
    // The count of the type's entry, made 0 when it has none yet.
    int* add(int typeId);

    Map m_byName;
    // By type number, the count of m_byName's entry (a map entry keeps its address until
    // erased; entries are only erased all together, by clear); nullptr for no entry.
    std::vector<int*> m_byId;
    std::vector<std::pair<int, const int*>> m_numbered;
};
