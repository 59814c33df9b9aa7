/*
 * Counts live in a name-ordered map, and two indexes point into its entries. New entries are made
 * in add, which brings both indexes up to date. Copying and emplace go through it too.
 */
#include "TargetCounts.h"

#include "ElementDefine.h"

TargetCounts::TargetCounts(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) emplace(e.first, e.second);
}

TargetCounts& TargetCounts::operator=(const TargetCounts& other) {
    if (this == &other) return *this;
    clear();
    // Entries are added anew because copied pointers would still lead into the other object's map.
    for (const auto& e : other.m_byName) emplace(e.first, e.second);
    return *this;
}

int* TargetCounts::add(const std::string& type) {
    const int id = typeIdOf(type);
    const size_t i = static_cast<size_t>(id);
    // A first type numbered 7 grows the list to 8 slots, the rest null.
    if (i >= m_byId.size()) m_byId.resize(i + 1, nullptr);
    if (m_byId[i]) return m_byId[i];
    m_byId[i] = &m_byName[type];
    // A new name: the numbered list is made again in name order (a level has a few).
    m_numbered.clear();
    for (auto& e : m_byName) m_numbered.emplace_back(typeIdOf(e.first), &e.second);
    return m_byId[i];
}

int& TargetCounts::operator[](const std::string& type) {
    return *add(type);
}

void TargetCounts::emplace(const std::string& type, int count) {
    if (m_byName.count(type)) return;
    *add(type) = count;
}

void TargetCounts::clear() {
    m_byName.clear();
    m_byId.clear();
    m_numbered.clear();
}
