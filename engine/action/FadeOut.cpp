/*
 * A FadeTo with its goal fixed at 0, whatever the starting opacity.
 */
#include "action/FadeOut.h"

#include "action/ActionFactory.h"

namespace eng {

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->m_to = 0;
    return autoreleased(a);
}

} // namespace eng
