/*
 * A FadeTo with its goal fixed at 255, whatever the starting opacity.
 */
#include "action/FadeIn.h"

#include "action/ActionFactory.h"

namespace eng {

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->m_to = 255;
    return autoreleased(a);
}

} // namespace eng
