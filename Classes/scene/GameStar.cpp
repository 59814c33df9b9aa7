/*
 * Keeps a star picture upright while its marker is turned. The layout reader binds the content
 * node through onAssignMember, and setRotation then works on both nodes.
 */
#include "scene/GameStar.h"

#include "scene/LayoutMembers.h"

namespace {
constexpr const char* SOURCE = "Classes/scene/TargetLayer";
}

GameStar* GameStar::create() {
    auto* star = new GameStar();
    star->init();
    star->autorelease();
    return star;
}

// Rotations add up from parent to child, so 30 on the marker and -30 on the content leave the
// picture at 0. Before the content is bound, only the marker turns.
void GameStar::setRotation(float angle) {
    eng::Node::setRotation(angle);
    if (m_pContainer)
        m_pContainer->setRotation(-angle);
}

bool GameStar::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    layoutmembers::Binder bind(memberName, node, SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pContainer", m_pContainer);
}

void GameStar::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this)
        return;
    layoutmembers::Checker check("GameStar", SOURCE, "onAssignMember", __LINE__);
    check("m_pContainer", m_pContainer);
}
