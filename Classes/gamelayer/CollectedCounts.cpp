#include "gamelayer/CollectedCounts.h"

#include "ElementDefine.h"

int& CollectedCounts::operator[](const std::string& type) {
    return entry(typeIdOf(type));
}

int& CollectedCounts::newEntry(int typeId) {
    const size_t i = static_cast<size_t>(typeId);
    if (i >= m_byId.size()) m_byId.resize(i + 1, nullptr);
    m_byId[i] = &m_byName[typeNameOf(typeId)];
    // A new name: the list of counts is made again in name order (a level counts a few).
    m_counts.clear();
    for (const auto& e : m_byName) m_counts.push_back(&e.second);
    return *m_byId[i];
}

void CollectedCounts::clear() {
    m_byName.clear();
    m_byId.clear();
    m_counts.clear();
}

CollectedCounts& CollectedCounts::operator=(const CollectedCounts& other) {
    if (this == &other) return *this;
    clear();
    for (const auto& e : other.m_byName) entry(typeIdOf(e.first)) = e.second;
    return *this;
}
