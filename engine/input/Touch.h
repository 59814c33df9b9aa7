// One finger on the screen. Locations are in design-resolution points with the origin at
// the bottom left (the same space as node positions in a scene).
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace eng {

class Touch : public Ref {
  public:
    explicit Touch(int id, const Vec2& location)
        : m_id(id), m_start(location), m_previous(location), m_location(location) {}

    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }

    // Called by the dispatcher when the finger moves.
    void moveTo(const Vec2& location) {
        m_previous = m_location;
        m_location = location;
    }

  private:
    int m_id;
    Vec2 m_start;
    Vec2 m_previous;
    Vec2 m_location;
};

} // namespace eng
