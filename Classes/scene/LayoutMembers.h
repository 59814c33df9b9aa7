// Binding the named members of a screen's layout file, with the consistency checks the
// screens share: a member of the wrong kind, and a member the file does not give at all,
// are failed checks reported under the screen's source unit and its member-binding
// function; the screen goes on without that member.
#pragma once

#include "base/Log.h"
#include "base/RefPtr.h"

#include <cstring>
#include <string>

namespace eng {
class Node;
}

namespace layoutmembers {

// The source units the screens report under.
constexpr const char* ITEM_LAYER_SOURCE = "Classes/scene/ItemLayer.cpp";
constexpr const char* LEVEL_DIALOG_SOURCE = "Classes/scene/StartLevelLayer.cpp";

// Offers one named node to a list of members: `bind("m_pX", m_pX) || bind(...)`.
class Binder {
public:
    Binder(const char* memberName, eng::Node* node, const char* source, const char* function, int line)
        : m_name(memberName), m_node(node), m_source(source), m_function(function), m_line(line) {}

    // True when the name is this member's and the node has its kind.
    template <typename T>
    bool operator()(const char* name, eng::RefPtr<T>& member) const {
        if (std::strcmp(name, m_name) != 0) return false;
        T* typed = dynamic_cast<T*>(m_node);
        if (!typed) {
            const std::string message = std::string("member ") + m_name + " has the wrong kind of node";
            eng::assertFailed(message.c_str(), m_source, m_function, m_line);
            return false;
        }
        member = typed;
        return true;
    }

private:
    const char* m_name;
    eng::Node* m_node;
    const char* m_source;
    const char* m_function;
    int m_line;
};

// Reports each required member that stayed unbound after the file was read.
class Checker {
public:
    Checker(const char* owner, const char* source, const char* function, int line)
        : m_owner(owner), m_source(source), m_function(function), m_line(line) {}

    template <typename T>
    bool operator()(const char* name, const eng::RefPtr<T>& member) const {
        if (member) return true;
        const std::string message = std::string(m_owner) + ": member " + name + " is missing";
        eng::assertFailed(message.c_str(), m_source, m_function, m_line);
        return false;
    }

private:
    const char* m_owner;
    const char* m_source;
    const char* m_function;
    int m_line;
};

// Binds node to member when name is memberName and node has the member's kind; quietly
// false otherwise (for screens that check their members themselves).
template <typename T>
bool bindAs(const char* name, const char* memberName, eng::Node* node, eng::RefPtr<T>& member) {
    if (std::strcmp(name, memberName) != 0) return false;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) return false;
    member = typed;
    return true;
}

} // namespace layoutmembers
