#include "scene/TargetLayer.h"

#include "MosaroMap.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"

#include "base/Log.h"
#include "director/Director.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* TARGET_ANY_FISH = "element0";
constexpr const char* IMAGE_FORMAT = "element/%s.png";
} // namespace

TargetLayer* TargetLayer::node(GameLayer* owner, const LevelRate& rate) {
    auto* layer = new TargetLayer();
    if (!layer->initWithOwner(owner, rate)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TargetLayer::initWithOwner(GameLayer* owner, const LevelRate& rate) {
    if (!owner || !eng::Layer::init())
        return false;
    m_owner = owner;
    m_rate = rate;
    // The strip sits along the top of the visible area.
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    m_pTargetContainer = eng::Node::create();
    m_pTargetContainer->setPosition(eng::Vec2(visible.width * 0.35f, visible.height - 70));
    addChild(m_pTargetContainer.get());
    setRestMoveCount(owner->getRestMove());
    setScore(0);
    return true;
}

bool TargetLayer::isBossLevel() const {
    return m_owner && m_owner->isBossLevel();
}

void TargetLayer::setRestMoveCount(int moves) {
    m_shownMoves = std::max(moves, 0);
}

void TargetLayer::setScore(int score) {
    float p = m_rate.fullScore > 0 ? score * 100.0f / m_rate.fullScore : 100.0f;
    p = std::min(p, 100.0f);
    m_barPercentage = p * 0.5f + 38;
    const int thresholds[3] = {m_rate.oneStar, m_rate.twoStar, m_rate.threeStar};
    const char* sounds[3] = {sound::ACHIEVE_STAR1, sound::ACHIEVE_STAR2, sound::ACHIEVE_STAR3};
    for (int star = 0; star < 3; ++star) {
        if (m_starsReached == star && score >= thresholds[star]) {
            AudioHelper::getInstance().playSoundEffect(sounds[star]);
            m_starsReached = star + 1;
        }
    }
}

void TargetLayer::updateTarget() {
    // The target nodes read the owner's collected counts when they are drawn; nothing is
    // cached here.
}

int TargetLayer::targetIndexFor(const std::string& type) const {
    const MosaroMap* map = m_owner ? m_owner->getMosaroMap() : nullptr;
    if (!map || map->targets.empty()) {
        ENG_ASSERT(false, "error! TargetLayer::getRandomTargetPos");
        return -1;
    }
    const bool fish = type.find("element") != std::string::npos;
    int index = 0;
    for (const auto& target : map->targets) {
        if (target.first == type || (fish && target.first == TARGET_ANY_FISH))
            return index;
        ++index;
    }
    return -1;
}

bool TargetLayer::isTargetType(const std::string& type) const {
    return targetIndexFor(type) >= 0;
}

eng::Vec2 TargetLayer::getCollectTargetPosition(const std::string& type) const {
    const int index = targetIndexFor(type);
    if (index < 0)
        return eng::Vec2(0, 0);
    return m_pTargetContainer->convertToWorldSpace(eng::Vec2(TARGET_NODE_SPACING * index, 0));
}

void TargetLayer::playCollectEffect(const std::string& type) {
    if (isBossLevel())
        return;
    const MosaroMap* map = m_owner->getMosaroMap();
    if (!map)
        return;
    const bool fish = type.find("element") != std::string::npos;
    for (const auto& target : map->targets)
        if (target.first == type || (fish && target.first == TARGET_ANY_FISH))
            AudioHelper::getInstance().playSoundEffect(sound::FLY_TARGET);
}

void TargetLayer::playBubbleCollectEffect() {
    playCollectEffect("bubble");
}

void TargetLayer::playReduceTargetNumEffect(const std::string& /*type*/, int amount) {
    if (amount > 0)
        return;
    // The penalty number belongs on the target nodes, which the layout-built strip adds.
}

void TargetLayer::showCurrentBasicSprite() {
    if (!m_owner)
        return;
    std::string fish = m_owner->composeBaseType;
    if (fish.compare(0, 11, "bombelement") == 0 && fish.size() == 12)
        fish = "element" + fish.substr(11);
    char image[64];
    std::snprintf(image, sizeof image, IMAGE_FORMAT, fish.c_str());
    if (image != m_shownImage && !fish.empty() && fish != m_shownType) {
        m_shownType = fish;
        m_shownImage = image;
    }
    if (m_owner->composeType.empty())
        m_shownImage.clear();
}
