/*
 * Counts are stored once, in the map by name, and reached by number through pointers to its
 * entries. Name calls turn the name into a number and go through entry, which falls back to add
 * for a new type.
 */
#include "TypeCounts.h"

#include "ElementDefine.h"

TypeCounts::TypeCounts(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) emplace(e.first, e.second);
}

TypeCounts& TypeCounts::operator=(const TypeCounts& other) {
    // Without this check, clear would empty the source before the loop reads it.
    if (this == &other) return *this;
    clear();
    for (const auto& e : other.m_byName) emplace(e.first, e.second);
    return *this;
}

int* TypeCounts::add(int typeId) {
    const size_t i = static_cast<size_t>(typeId);
    if (i >= m_byId.size()) m_byId.resize(i + 1, nullptr);
    if (m_byId[i]) return m_byId[i];
    // The map's operator[] starts a new count at 0.
    m_byId[i] = &m_byName[typeNameOf(typeId)];
    // A new name: the numbered list is made again in name order (a level has a few).
    m_numbered.clear();
    for (auto& e : m_byName) m_numbered.emplace_back(typeIdOf(e.first), &e.second);
    return m_byId[i];
}

int& TypeCounts::operator[](const std::string& type) { return entry(typeIdOf(type)); }

void TypeCounts::emplace(const std::string& type, int count) {
    if (m_byName.count(type)) return;
    entry(typeIdOf(type)) = count;
}

void TypeCounts::clear() {
    m_byName.clear();
    m_byId.clear();
    m_numbered.clear();
}
