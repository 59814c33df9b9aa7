// The view of every piece that is not a bomb (and of the boss picture): a node read from
// "newccb/element/<name>.ccbi", with the animation sequences of its layout and an optional
// hurt effect (the layout member "m_pHurtEffect", a particle system).
#pragma once

#include "base/RefPtr.h"
#include "layout/MemberVariableAssigner.h"
#include "scene/Node.h"

#include <string>

namespace eng {
class AnimationManager;
class NodeLoaderLibrary;
class ParticleSystem;
} // namespace eng

class Element : public eng::Node, public eng::MemberVariableAssigner {
public:
    static Element* create();
    // The view read from "newccb/element/" + name + ".ccbi"; nullptr (with the reader's log
    // line) when the file is missing, damaged or its root is no Element.
    static Element* node(const std::string& name);

    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    // Shows the hurt particles and starts them again.
    void playHurtEffect();

    const std::string& getElementName() const { return m_elementName; }
    // The animation manager of the view's layout (nullptr for a view made without one).
    eng::AnimationManager* getAnimationManager() const;
    eng::ParticleSystem* getHurtEffect() const { return m_pHurtEffect.get(); }
    bool hasOwnStageEvents() const override;

    // The loaders of the piece views' classes ("Element", "BombElement", "ReduceHp") on
    // top of the engine's, shared by every view read.
    static eng::NodeLoaderLibrary* viewLoaderLibrary();
    static std::string layoutFile(const std::string& name) { return "newccb/element/" + name + ".ccbi"; }

private:
    Element() = default;

    std::string m_elementName;
    eng::RefPtr<eng::ParticleSystem> m_pHurtEffect;
};
