// The penalty shown on the target display when a bomb takes fish back: a node read from
// "newccb/ui/reducehp.ccbi" whose label "m_pReduceNumLabel" shows the change ("-2").
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "scene/Node.h"

namespace eng {
class LabelBMFont;
}

class ReduceHp : public eng::Node, public eng::MemberVariableAssigner {
public:
    static constexpr const char* LAYOUT = "newccb/ui/reducehp.ccbi";

    static ReduceHp* create();
    // The view showing n with "%d"; nullptr when the layout cannot be read.
    static ReduceHp* node(int n);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::LabelBMFont* getReduceNumLabel() const { return m_pReduceNumLabel.get(); }

private:
    ReduceHp() = default;
    eng::RefPtr<eng::LabelBMFont> m_pReduceNumLabel;
};
