// The pieces collected in a level, by type name: what the targets, the HUD and the end of
// the level count. It reads like a map of names (in name order; a type has an entry from
// the first time it is counted), and by interned type number (typeIdOf) for the rules that
// run for every removed piece, where a lookup is an array index.
//
// Depends on ElementDefine's type numbers only.
#pragma once

#include <map>
#include <string>
#include <vector>

class CollectedCounts {
public:
    using Map = std::map<std::string, int>;

    CollectedCounts() = default;
    CollectedCounts(const CollectedCounts& other) { *this = other; }
    CollectedCounts& operator=(const CollectedCounts& other);

    // The type's count, made 0 when the type has no entry yet.
    int& operator[](const std::string& type);
    int& entry(int typeId) {  // typeId as typeIdOf gives it
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() && m_byId[i] ? *m_byId[i] : newEntry(typeId);
    }
    // The type's count; 0 when it has no entry.
    int get(int typeId) const {
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() && m_byId[i] ? *m_byId[i] : 0;
    }
    bool has(int typeId) const {
        const size_t i = static_cast<size_t>(typeId);
        return i < m_byId.size() && m_byId[i];
    }

    // The entries in name order.
    const Map& byName() const { return m_byName; }
    // The counts of the entries in name order (for a frame's quick look at all of them).
    const std::vector<const int*>& counts() const { return m_counts; }
    size_t count(const std::string& type) const { return m_byName.count(type); }
    Map::const_iterator find(const std::string& type) const { return m_byName.find(type); }
    Map::const_iterator begin() const { return m_byName.begin(); }
    Map::const_iterator end() const { return m_byName.end(); }
    bool empty() const { return m_byName.empty(); }
    size_t size() const { return m_byName.size(); }
    void clear();

private:
    int& newEntry(int typeId);  // entry for a type without one yet

    Map m_byName;
    // By type number, the entry of m_byName (a map entry keeps its address until erased;
    // entries are only erased all together, by clear).
    std::vector<int*> m_byId;
    std::vector<const int*> m_counts;  // of m_byName's entries, in its order
};
