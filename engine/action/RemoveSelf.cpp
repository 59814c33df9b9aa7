/*
 * Detaches the target from its parent when updated, whatever the time, using the cleanup choice
 * kept from creation.
 */
#include "action/RemoveSelf.h"

#include "action/ActionFactory.h"
#include "scene/Node.h"

namespace eng {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf;
    a->m_cleanup = cleanup;
    return autoreleased(a);
}

void RemoveSelf::update(float /*t*/) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

} // namespace eng
