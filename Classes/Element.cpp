/*
 * Builds a piece's view from its layout file. node() reads the file with the shared loaders,
 * checks the root's class and records the name. The hurt particles arrive through onAssignMember,
 * and playHurtEffect can replay them only after that.
 */
#include "Element.h"

#include "BombElementLoader.h"
#include "ElementLoader.h"
#include "ReduceHpLoader.h"

#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/ParticleSystem.h"

#include <cstring>
#include <typeinfo>

Element* Element::create() {
    auto* element = new Element();
    element->autorelease();
    return element;
}

eng::NodeLoaderLibrary* Element::viewLoaderLibrary() {
    // Built once, on the first call; the static reference keeps the library alive, so the raw
    // pointer returned stays valid between reads.
    static eng::RefPtr<eng::NodeLoaderLibrary> library = [] {
        eng::RefPtr<eng::NodeLoaderLibrary> lib = eng::NodeLoaderLibrary::create();
        lib->registerNodeLoader("Element", ElementLoader::loader());
        lib->registerNodeLoader("BombElement", BombElementLoader::loader());
        lib->registerNodeLoader("ReduceHp", ReduceHpLoader::loader());
        return lib;
    }();
    return library.get();
}

Element* Element::node(const std::string& name) {
    eng::LayoutReader* reader = eng::LayoutReader::create(viewLoaderLibrary());
    eng::Node* root = reader->readNodeGraphFromFile(layoutFile(name));
    if (!root) return nullptr;
    auto* element = dynamic_cast<Element*>(root);
    if (!element) {
        eng::log("Element: the root of %s is not an Element", layoutFile(name).c_str());
        return nullptr;
    }
    // Set only once the graph is read, so the name is still empty while members are being
    // assigned.
    element->m_elementName = name;
    return element;
}

bool Element::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    // The same member name aimed at another target is refused too.
    if (target != this || std::strcmp(memberName, "m_pHurtEffect") != 0) return false;
    auto* particles = dynamic_cast<eng::ParticleSystem*>(node);
    ENG_ASSERT(particles, "Element: m_pHurtEffect is not a particle system");
    m_pHurtEffect = particles;
    return particles != nullptr;
}

void Element::playHurtEffect() {
    // The effect is optional, so a layout without it makes this a no-op.
    if (!m_pHurtEffect) return;
    m_pHurtEffect->setVisible(true);
    m_pHurtEffect->resetSystem();
}

// typeid sees the run-time class: a plain Element gives false, a derived one true.
bool Element::hasOwnStageEvents() const { return typeid(*this) != typeid(Element); }

eng::AnimationManager* Element::getAnimationManager() const { return eng::AnimationManager::forNode(this); }
