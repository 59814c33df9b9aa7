/*
 * Strict conversions of a layout value: a wrong type or an unusable number gives the fallback or
 * false.
 */
#include "layout/LayoutValue.h"

#include <climits>
#include <cmath>

namespace eng {

int LayoutValue::asInt(int fallback) const {
    if (m_type != Type::Number || !std::isfinite(m_number))
        return fallback;
    // Casting a double outside the int range is undefined, so such numbers must leave here.
    if (m_number < static_cast<double>(INT_MIN) || m_number > static_cast<double>(INT_MAX))
        return fallback;
    // The cast cuts toward zero: 2.9 gives 2, -2.9 gives -2.
    return static_cast<int>(m_number);
}

bool LayoutValue::isNumberList(size_t count) const {
    if (m_type != Type::List || m_list.size() != count)
        return false;
    for (const LayoutValue& v : m_list)
        if (!v.isNumber())
            return false;
    return true;
}

} // namespace eng
