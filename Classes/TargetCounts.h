// The counts a level asks to collect, by type name (-1: a type that is not counted, as on a
// boss level). It reads like a map of names (in name order, as the HUD and the dialogs list
// the targets), and by interned type number (typeIdOf) for the rules that ask about every
// removed piece and every frame, where a lookup is an array index.
//
// Depends on ElementDefine's type numbers only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TargetCounts {
public:
    using Map = std::map<std::string, int>;
    using value_type = Map::value_type;
    using const_iterator = Map::const_iterator;
    using iterator = Map::const_iterator;

    TargetCounts() = default;
    TargetCounts(std::initializer_list<value_type> entries);
    TargetCounts(const TargetCounts& other) { *this = other; }
    TargetCounts& operator=(const TargetCounts& other);

    // The type's count, made 0 when the type has no entry yet.
    int& operator[](const std::string& type);
    // Adds the entry unless the type has one already (then the count stays).
    void emplace(const std::string& type, int count);
    void clear();

    // The count of the type's entry, or nullptr when the type is no target.
    const int* countOf(int typeId) const {
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() ? m_byId[i] : nullptr;
    }
    bool has(int typeId) const { return countOf(typeId) != nullptr; }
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

    friend bool operator==(const TargetCounts& a, const TargetCounts& b) { return a.m_byName == b.m_byName; }
    friend bool operator==(const TargetCounts& a, const Map& b) { return a.m_byName == b; }
    friend bool operator==(const Map& a, const TargetCounts& b) { return a == b.m_byName; }

private:
    int* add(const std::string& type);

    Map m_byName;
    // By type number, the count of m_byName's entry (a map entry keeps its address until
    // erased; entries are only erased all together, by clear); nullptr for no entry.
    std::vector<int*> m_byId;
    std::vector<std::pair<int, const int*>> m_numbered;
};
