// A text as an engine object, for passing through notifications and other Ref-typed slots.
#pragma once

#include "base/Ref.h"

#include <string>

namespace eng {

class String : public Ref {
  public:
    // Autoreleased.
    static String* create(const std::string& text) {
        String* s = new String(text);
        s->autorelease();
        return s;
    }
    const std::string& getString() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }
    bool isEqual(const std::string& text) const { return m_text == text; }

  private:
    explicit String(const std::string& text) : m_text(text) {}
    std::string m_text;
};

} // namespace eng
