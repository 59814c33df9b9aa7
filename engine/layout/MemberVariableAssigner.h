// Takes the named nodes of a layout file. The reader asks the member's target first (the
// file's root node or the owner, when that object implements this interface) and then the
// reader's own assigner; returning true means the node was taken. A name nobody takes is a
// failed consistency check, and loading goes on.
#pragma once

namespace eng {

class LayoutValue;
class Node;
class Ref;

class MemberVariableAssigner {
  public:
    virtual ~MemberVariableAssigner() = default;
    virtual bool onAssignMember(Ref* target, const char* memberName, Node* node) = 0;
    // A custom property of a node (the node itself is the target). False leaves it untaken.
    virtual bool onAssignCustomProperty(Ref* /*target*/, const char* /*name*/, const LayoutValue& /*value*/) {
        return false;
    }
};

} // namespace eng
