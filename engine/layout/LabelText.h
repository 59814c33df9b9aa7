// The text of whichever label class a node is, for the controls that show titles, and
// whether a node is a nine-slice sprite (which the button stretches to its size).
#pragma once

#include <string>

namespace eng {

class Node;

// The label's text; "" for a node that is no label.
std::string labelText(const Node* label);
// Sets the label's text; false for a node that is no label.
bool setLabelText(Node* label, const std::string& text);
bool isNineSlice(const Node* node);

} // namespace eng
