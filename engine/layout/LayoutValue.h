// One value of a layout file property: nothing, a boolean, a number, a text or a list of values.
// The reader hands class-specific and custom properties to loaders and owners in this form, so
// nothing outside the layout module needs to know how the files are parsed.
#pragma once

#include <string>
#include <vector>

namespace eng {

class LayoutValue {
  public:
    enum class Type { Null, Bool, Number, String, List };

    LayoutValue() = default;
    explicit LayoutValue(bool b) : m_type(Type::Bool), m_number(b ? 1 : 0) {}
    explicit LayoutValue(double n) : m_type(Type::Number), m_number(n) {}
    explicit LayoutValue(std::string s) : m_type(Type::String), m_string(std::move(s)) {}
    explicit LayoutValue(std::vector<LayoutValue> list) : m_type(Type::List), m_list(std::move(list)) {}

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isList() const { return m_type == Type::List; }

    // The value in the asked form; `fallback` when it has another type.
    bool asBool(bool fallback = false) const { return m_type == Type::Bool ? m_number != 0 : fallback; }
    double asNumber(double fallback = 0) const { return m_type == Type::Number ? m_number : fallback; }
    float asFloat(float fallback = 0) const {
        return m_type == Type::Number ? static_cast<float>(m_number) : fallback;
    }
    // Numbers outside the int range give the fallback.
    int asInt(int fallback = 0) const;
    const std::string& asString() const { return m_string; }
    const std::vector<LayoutValue>& asList() const { return m_list; }

    // A list of exactly `count` numbers.
    bool isNumberList(size_t count) const;

  private:
    Type m_type = Type::Null;
    double m_number = 0;
    std::string m_string;
    std::vector<LayoutValue> m_list;
};

} // namespace eng
