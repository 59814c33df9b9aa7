/*
 * Plays the weapon's sequences and leaves a splash on the game layer when the hit ends. node reads
 * the layout, stores layer and target, and registers the effect as the delegate of its animation
 * manager; the manager's completion call then leads to the splash. The caller starts the sequences
 * through runSequence. The layer pointer is not retained, so the layer has to outlive the effect's
 * use of it.
 */
#include "BossWeaponEffect.h"

#include "base/Log.h"
#include "action/Actions.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"

#include <cstring>

BossWeaponEffect* BossWeaponEffect::create() {
    auto* effect = new BossWeaponEffect();
    effect->autorelease();
    return effect;
}

eng::NodeLoaderLibrary* BossWeaponEffect::loaderLibrary() {
    // Built on the first call and shared afterwards; the static RefPtr holds the reference that
    // keeps the library alive.
    static eng::RefPtr<eng::NodeLoaderLibrary> library = [] {
        eng::RefPtr<eng::NodeLoaderLibrary> lib = eng::NodeLoaderLibrary::create();
        lib->registerNodeLoader("BossWeaponEffect", BossWeaponEffectLoader::loader());
        return lib;
    }();
    return library.get();
}

BossWeaponEffect* BossWeaponEffect::node(eng::Node* gameLayer, const eng::Vec2& target) {
    eng::LayoutReader* reader = eng::LayoutReader::create(loaderLibrary());
    eng::Node* root = reader->readNodeGraphFromFile(LAYOUT);
    if (!root) return nullptr;
    auto* effect = dynamic_cast<BossWeaponEffect*>(root);
    if (!effect) {
        eng::log("BossWeaponEffect: the root of %s is not a BossWeaponEffect", LAYOUT);
        return nullptr;
    }
    effect->m_gameLayer = gameLayer;
    effect->m_target = target;
    // Without this registration completedAnimationSequenceNamed would not be called and no splash
    // would appear.
    if (eng::AnimationManager* manager = eng::AnimationManager::forNode(effect)) manager->setDelegate(effect);
    return effect;
}

BossWeaponEffect::~BossWeaponEffect() {
    // Clears the manager's pointer to this object before it dangles, but leaves a delegate that
    // someone else has set since.
    if (eng::AnimationManager* manager = eng::AnimationManager::forNode(this))
        if (manager->getDelegate() == this) manager->setDelegate(nullptr);
}

void BossWeaponEffect::runSequence(const char* name) {
    eng::AnimationManager* manager = eng::AnimationManager::forNode(this);
    // A name the layout does not have is ignored, and the current sequence goes on.
    if (manager && manager->hasSequence(name)) manager->runAnimationsForSequenceNamed(name);
}

void BossWeaponEffect::showBossAttackStage2Effect() {
    if (!m_gameLayer) return;
    eng::LayoutReader* reader = eng::LayoutReader::create(loaderLibrary());
    eng::Node* splash = reader->readNodeGraphFromFile(STAGE2_LAYOUT);
    if (!splash) return;
    splash->setPosition(m_target);
    // Added to the layer, not to the weapon, so the splash outlasts the weapon's removal and
    // m_target can be used in layer space as it is.
    m_gameLayer->addChild(splash, 2);
    splash->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::RemoveSelf::create()}));
}

void BossWeaponEffect::completedAnimationSequenceNamed(const char* name) {
    // The end of the flight sequence arrives here as well and is ignored.
    if (std::strcmp(name, "BossAttackStage2") == 0) showBossAttackStage2Effect();
}

BossWeaponEffectLoader* BossWeaponEffectLoader::loader() {
    auto* loader = new BossWeaponEffectLoader();
    loader->autorelease();
    return loader;
}

eng::Node* BossWeaponEffectLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return BossWeaponEffect::create();
}
