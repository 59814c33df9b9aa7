/*
 * Turns elapsed seconds into progress for update, and gives the time left, never negative.
 */
#include "action/ActionInterval.h"

#include <algorithm>

namespace eng {

void ActionInterval::applyTime(double time) { update(static_cast<float>(fractionAt(time))); }

double ActionInterval::getTimeToNextEvent() const { return std::max(0.0, m_duration - m_elapsed); }

} // namespace eng
