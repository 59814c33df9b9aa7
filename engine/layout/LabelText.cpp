#include "layout/LabelText.h"

#include "scene/Node.h"

namespace eng {

std::string labelText(const Node*) { return std::string(); }
bool setLabelText(Node*, const std::string&) { return false; }
bool isNineSlice(const Node*) { return false; }

} // namespace eng
