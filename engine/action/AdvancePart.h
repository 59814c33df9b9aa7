// Steps of finite actions for the actions made of parts (sequences, spawns, repeats) and for
// the action manager: intervals and instants are stepped through their own final functions,
// without a virtual call; other actions through their virtual ones.
#pragma once

#include "action/ActionInstant.h"
#include "action/ActionInterval.h"

namespace eng {

// part->advanceTo(time).
inline void advancePart(FiniteTimeAction* part, double time) {
    switch (part->getKind()) {
    case Action::Kind::Interval: static_cast<ActionInterval*>(part)->advanceTo(time); break;
    case Action::Kind::Instant: static_cast<ActionInstant*>(part)->advanceTo(time); break;
    default: part->advanceTo(time); break;
    }
}

// action->step(dt), then whether it is done.
inline bool stepAction(Action* action, float dt) {
    switch (action->getKind()) {
    case Action::Kind::Interval: {
        auto* interval = static_cast<ActionInterval*>(action);
        interval->step(dt);
        return interval->isDone();
    }
    case Action::Kind::Instant: {
        auto* instant = static_cast<ActionInstant*>(action);
        instant->step(dt);
        return instant->isDone();
    }
    default: action->step(dt); return action->isDone();
    }
}

} // namespace eng
