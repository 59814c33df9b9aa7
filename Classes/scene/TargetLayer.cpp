/*
 * Builds and refreshes the strip that shows a running level's state. node() has the layout read,
 * which binds the members through onAssignMember, then adds the target nodes, the radial bar and
 * the star markers. After that the game layer pushes changes in: scores and hit points go to the
 * bar at once, while moves and changed counts only raise a flag that visit() or a getter settles
 * by writing the labels. Lookups by piece type share one cached bit mask per type over m_targets,
 * so that list has to stay as node() filled it.
 */
#include "scene/TargetLayer.h"

#include "ElementDefine.h"
#include "MosaroMap.h"
#include "ReduceHp.h"
#include "gamelayer/GameLayer.h"
#include "platform/AudioHelper.h"
#include "scene/CustomerShaders.h"
#include "scene/GameStar.h"
#include "scene/LayoutMembers.h"
#include "scene/LevelTargetNode.h"
#include "scene/MatchNoteLayer.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/LayerLoader.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "scene/LabelBMFont.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
constexpr const char* SOURCE = "Classes/scene/TargetLayer";
// The picture of a fish type: "element/<type>.png".
constexpr const char* IMAGE_PREFIX = "element/";
constexpr const char* IMAGE_SUFFIX = ".png";
// Seconds a penalty number stays on its target before it removes itself.
constexpr float REDUCE_NUMBER_TIME = 5.0f;

// Lets the layout reader make the strip itself: the root node of the file becomes a TargetLayer,
// which node() then gets back through its dynamic_cast.
class TargetLayerLoader : public eng::LayerLoader {
  public:
    static TargetLayerLoader* create() {
        auto* loader = new TargetLayerLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return TargetLayer::create(); }
};

// Needed beside the strip's own loader because the layout names "GameStar" as a class of its own;
// node() registers both before reading.
class GameStarLoader : public eng::NodeLoader {
  public:
    static GameStarLoader* create() {
        auto* loader = new GameStarLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return GameStar::create(); }
};

// The shader cache's keys, made once (the HUD asks for its programs on every move).
eng::GLProgram* standardShader() {
    static const std::string key = eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR;
    return eng::ShaderCache::getInstance()->programForKey(key);
}

eng::GLProgram* greyShader() {
    // Only the key is kept between calls; the program itself is asked from the cache each time.
    static const std::string key = CustomerShaders::GREY_KEY;
    return eng::ShaderCache::getInstance()->programForKey(key);
}

// Writes the parts one after the other into the buffer, cut to fit and always ended;
// returns the length written.
size_t joinInto(char* out, size_t size, std::initializer_list<const char*> parts) {
    // The size has to be at least 1, since the end mark is written even when nothing fits. Once
    // the buffer is full, the remaining parts add nothing.
    size_t n = 0;
    for (const char* part : parts)
        for (; *part && n + 1 < size; ++part) out[n++] = *part;
    out[n] = '\0';
    return n;
}

// The decimal digits of a number of at least 0 (a move count), ended, in the buffer.
void writeCount(char* out, size_t size, int value) {
    // Ten digits are the most a 32-bit int can give, so 12 places are enough.
    char digits[12];
    size_t n = 0;
    unsigned v = static_cast<unsigned>(std::max(value, 0));
    // The digits come out last first, and the body runs once even for 0, which gives "0". For 120
    // the array holds '0', '2', '1', and the loop below copies it backwards.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    size_t k = 0;
    while (n > 0 && k + 1 < size) out[k++] = digits[--n];
    out[k] = '\0';
}

// The match note dialog, as a child of the HUD.
void addMatchNoteLayer(TargetLayer* hud) {
    if (MatchNoteLayer* note = MatchNoteLayer::node()) hud->addChild(note);
}
} // namespace

// Gives a bare layer with no members bound and no owner; it serves the loader's createNode. A
// usable strip comes from node().
TargetLayer* TargetLayer::create() {
    auto* layer = new TargetLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

TargetLayer* TargetLayer::node(GameLayer* owner, const LevelRate& rate) {
    if (!owner)
        return nullptr;
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("TargetLayer", TargetLayerLoader::create());
    library->registerNodeLoader("GameStar", GameStarLoader::create());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    auto* hud = dynamic_cast<TargetLayer*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!hud) {
        eng::log("TargetLayer: cannot read %s", LAYOUT);
        return nullptr;
    }
    // A plain pointer that isn't retained: the game layer has to outlive every call that reads it.
    hud->m_owner = owner;
    hud->setRestMoveCount(owner->getRestMove());
    hud->setLevelID(owner->getLevelID());
    const bool boss = owner->isBossLevel();
    if (const MosaroMap* map = owner->getMosaroMap()) {
        // Counts the nodes made, not the table's entries, so a target whose node can't be made
        // leaves no gap. The nodes stand at x = 0, 95, 190 and so on.
        int i = 0;
        for (const auto& target : map->targets) {
            LevelTargetNode* node = LevelTargetNode::node(target.first, target.second, boss);
            if (!node)
                continue;
            node->setPosition(eng::Vec2(TARGET_NODE_SPACING * i, 0));
            // A node enters m_targets only together with the container, so a filled list proves
            // that the container exists. getCollectTargetPosition relies on this.
            if (hud->m_pTargetContainer) {
                hud->m_pTargetContainer->addChild(node);
                hud->m_targets.push_back(node);
            }
            ++i;
        }
    }
    hud->m_rate = rate;
    if (hud->m_pProgressSprite) {
        // The local reference holds the sprite while it has no parent, until the progress timer
        // takes it as its picture.
        eng::RefPtr<eng::Sprite> picture = hud->m_pProgressSprite;
        if (boss)
            picture->setTexture(std::string(BOSS_BAR_PICTURE));
        // Read before the sprite is moved to the origin, because the timer takes over this place
        // on the strip.
        const eng::Vec2 at = picture->getPosition();
        picture->removeFromParent();
        picture->setPosition(eng::Vec2(0, 0));
        hud->m_scoreBar = eng::ProgressTimer::create(picture.get());
        if (hud->m_scoreBar) {
            hud->m_scoreBar->setType(eng::ProgressTimer::Type::Radial);
            hud->m_scoreBar->setReverseDirection(true);
            hud->m_scoreBar->setPosition(at);
        }
    }
    // Comes after m_rate and m_scoreBar are set, as setScore reads both. It puts the bar at its
    // empty mark, 38, or at 88 when fullScore is 0.
    hud->setScore(0);
    if (hud->m_scoreBar && hud->m_pProgressContainer)
        hud->m_pProgressContainer->addChild(hud->m_scoreBar.get());
    if (hud->m_pCurrentElement1)
        hud->m_pCurrentElement1->setVisible(false);
    if (hud->m_pCurElement1Effect)
        hud->m_pCurElement1Effect->setVisible(false);
    if (hud->m_pCurElement2Effect)
        hud->m_pCurElement2Effect->setVisible(false);
    // Follows setScore(0) because it also sets the count of reached stars back to 0, so play
    // starts with no star announced.
    hud->initStarPos();
    if (hud->m_pBossTipNode)
        hud->m_pBossTipNode->setVisible(boss);
    if (hud->m_pStarContainer)
        hud->m_pStarContainer->setVisible(!boss);
    return hud;
}

bool TargetLayer::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    // The chain stops at the first bind that returns true, and the result is false when no name
    // fits. A new member needs a line here and one in onNodeLoaded.
    layoutmembers::Binder bind(memberName, node, SOURCE, __FUNCTION__, __LINE__);
    return bind("m_pMoveCountLabel", m_pMoveCountLabel) || bind("m_pLabelLevelID", m_pLabelLevelID) ||
           bind("m_pTargetContainer", m_pTargetContainer) || bind("m_pProgressSprite", m_pProgressSprite) ||
           bind("m_pProgressContainer", m_pProgressContainer) || bind("m_pStarContainer", m_pStarContainer) ||
           bind("m_pBossTipNode", m_pBossTipNode) || bind("m_pBossHpLabel", m_pBossHpLabel) ||
           bind("m_pCurrentElement1", m_pCurrentElement1) || bind("m_pCurrentElement2", m_pCurrentElement2) ||
           bind("m_pCurElement1Effect", m_pCurElement1Effect) ||
           bind("m_pCurElement2Effect", m_pCurElement2Effect);
}

eng::MenuCallback TargetLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this || std::strcmp(name, "onCombElementBtnClicked") != 0)
        return nullptr;
    // The callback holds a bare pointer to the layer, so it must not be called after the layer is
    // gone.
    return [this](eng::Ref* sender) { onCombElementBtnClicked(sender); };
}

void TargetLayer::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    // Nodes other than the strip itself are passed over; the members are checked once the strip
    // reports as loaded.
    if (node != this)
        return;
    layoutmembers::Checker check("TargetLayer", SOURCE, "onAssignMember", __LINE__);
    check("m_pMoveCountLabel", m_pMoveCountLabel);
    check("m_pLabelLevelID", m_pLabelLevelID);
    check("m_pTargetContainer", m_pTargetContainer);
    check("m_pProgressSprite", m_pProgressSprite);
    check("m_pProgressContainer", m_pProgressContainer);
    check("m_pStarContainer", m_pStarContainer);
    check("m_pBossTipNode", m_pBossTipNode);
    check("m_pBossHpLabel", m_pBossHpLabel);
    check("m_pCurrentElement1", m_pCurrentElement1);
    check("m_pCurrentElement2", m_pCurrentElement2);
    check("m_pCurElement1Effect", m_pCurElement1Effect);
    check("m_pCurElement2Effect", m_pCurElement2Effect);
}

bool TargetLayer::isBossLevel() const {
    return m_owner && m_owner->isBossLevel();
}

// Accepts a null label, so callers needn't test whether the layout supplied it.
void TargetLayer::setLabel(eng::LabelBMFont* label, const char* text) {
    if (label)
        label->setString(text);
}

void TargetLayer::setLevelID(int level) {
    char text[32];
    std::snprintf(text, sizeof text, "level %d", level);
    setLabel(m_pLabelLevelID.get(), text);
}

void TargetLayer::setRestMoveCount(int moves) {
    // The number is kept at once, so getShownMoves is right even while the label still shows the
    // old text.
    m_shownMoves = std::max(moves, 0);
    m_movesPending = true;
}

void TargetLayer::showPendingMoves() const {
    if (!m_movesPending)
        return;
    // The flag is mutable so that const readers such as getMoveCountLabel can settle the label. It
    // is cleared even when there is no label to write.
    m_movesPending = false;
    char text[16];
    writeCount(text, sizeof text, m_shownMoves);
    if (m_pMoveCountLabel)
        m_pMoveCountLabel->setString(text);
}

void TargetLayer::setScore(int score) {
    // A fullScore of 0 or less counts as a full bar and avoids the division by zero. With
    // fullScore 1000, a score of 500 gives p = 50 and a bar at 63; anything above 1000 stays at
    // 88.
    float p = m_rate.fullScore > 0 ? score * 100.0f / m_rate.fullScore : 100.0f;
    p = std::min(p, 100.0f);
    m_barPercentage = p * 0.5f + 38;
    if (m_scoreBar)
        m_scoreBar->setPercentage(m_barPercentage);
    const int thresholds[3] = {m_rate.oneStar, m_rate.twoStar, m_rate.threeStar};
    const SoundId sounds[3] = {SoundId::AchieveStar1, SoundId::AchieveStar2, SoundId::AchieveStar3};
    for (int star = 0; star < 3; ++star) {
        // Stars are taken strictly in order, and each one raises m_starsReached for the next pass.
        // One big jump in score can therefore announce two or three stars in a single call, while
        // a star already reached is not announced again.
        if (m_starsReached == star && score >= thresholds[star]) {
            AudioHelper::getInstance().playSoundEffect(sounds[star]);
            m_starsReached = star + 1;
            // Marker i belongs to star i + 1. With fewer markers the sound and the count still
            // happen, and only the animation is left out.
            if (m_pStarContainer && m_pStarContainer->getChildrenCount() > static_cast<size_t>(star)) {
                eng::Node* marker = m_pStarContainer->getChildren()[static_cast<size_t>(star)].get();
                if (eng::AnimationManager* manager = eng::AnimationManager::forNode(marker))
                    manager->runAnimationsForSequenceNamed("show");
            }
        }
    }
}

void TargetLayer::initStarPos() {
    m_starsReached = 0;
    // The assertion may be compiled out, so the return keeps the loop from reading children that
    // aren't there.
    if (!m_pStarContainer || m_pStarContainer->getChildrenCount() != 3) {
        ENG_ASSERT(false, "m_pStarContainer must have three child node");
        return;
    }
    const int thresholds[3] = {m_rate.oneStar, m_rate.twoStar, m_rate.threeStar};
    for (size_t i = 0; i < 3; ++i) {
        const float share =
            m_rate.fullScore > 0 ? static_cast<float>(thresholds[i]) / m_rate.fullScore : 1.0f;
        // Uses the same mapping as setScore, as a share of the circle, so a marker sits where the
        // bar ends at that score. A threshold at half of fullScore gives 0.5 * 0.5 + 0.38 = 0.63,
        // which is 226.8 degrees, and so a rotation of 43.2. Change both formulas together.
        m_pStarContainer->getChildren()[i]->setRotation(270.0f - (share * 0.5f + 0.38f) * 360.0f);
    }
}

void TargetLayer::setBossHpPercertage(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    m_bossHpText = text;
    setLabel(m_pBossHpLabel.get(), text);
    // Squeezes 0 to 100 into 45 to 96 and then applies the score bar's mapping. At 50 percent that
    // is 70.5 * 0.5 + 38 = 73.25. The percentage isn't clamped here, so the caller has to keep it
    // in range.
    m_barPercentage = (percent * 0.51f + 45) * 0.5f + 38;
    if (m_scoreBar)
        m_scoreBar->setPercentage(m_barPercentage);
}

size_t TargetLayer::getTargetNodeCount() const {
    return m_targets.size();
}

LevelTargetNode* TargetLayer::getTargetNode(size_t index) const {
    // Whoever reads a node sees the counts of this moment.
    showPendingCounts();
    return index < m_targets.size() ? m_targets[index].get() : nullptr;
}

void TargetLayer::resetTargetInfo() {
    updateTarget();
}

void TargetLayer::updateTarget() {
    // Cleared first, so a direct call also settles a refresh that was still waiting. Without an
    // owner or a map the nodes keep their old counts.
    m_countsPending = false;
    if (!m_owner || !m_owner->getMosaroMap())
        return;
    // Each target node shows the count collected of its own type.
    for (const auto& target : m_targets)
        target->setCollectCount(m_owner->collected.get(target->getTypeId()));
}

void TargetLayer::showPendingCounts() const {
    // The cast lets const readers bring the nodes up to date; the strip itself is made as a
    // non-const object in create().
    if (m_countsPending)
        const_cast<TargetLayer*>(this)->updateTarget();
}

void TargetLayer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) {
    // Both labels have to be written before the base class draws the children, or this frame would
    // show the old numbers.
    showPendingCounts();
    showPendingMoves();
    eng::Layer::visit(renderer, parentTransform);
}

bool TargetLayer::matches(int targetId, int typeId) {
    // The two type numbers are looked up once, on the first call. A target of TYPE_ELEMENT0
    // accepts any type whose name contains the fish part, while other targets need the exact type.
    static const int ANY_FISH = typeIdOf(TYPE_ELEMENT0), FISH_PART = typeIdOf(TYPE_PREFIX_ELEMENT);
    return targetId == typeId || (targetId == ANY_FISH && typeNameContains(typeId, FISH_PART));
}

// Fills the cache entry that matchingTargets didn't find. New entries start as 0, which means not
// worked out; a type with no target is stored as KNOWN alone, so it isn't worked out again.
// Negative numbers give 0 and are not stored.
uint32_t TargetLayer::workOutMatching(int typeId) const {
    if (typeId < 0)
        return 0;
    const size_t id = static_cast<size_t>(typeId);
    if (id >= m_matching.size())
        m_matching.resize(id + 1, 0);
    // Taken after the resize, which may move the entries and would leave an earlier reference
    // dangling.
    uint32_t& bits = m_matching[id];
    if (!(bits & KNOWN)) {
        // KNOWN is bit 31, so target bits stop at 30. Targets 0 and 2 matching are stored as KNOWN
        // | 5 and returned as 5.
        bits = KNOWN;
        // A level has at most one target per target type, far fewer than the bits.
        for (size_t i = 0; i < m_targets.size() && i < 31; ++i)
            if (matches(m_targets[i]->getTypeId(), typeId))
                bits |= 1u << i;
    }
    return bits & ~KNOWN;
}

LevelTargetNode* TargetLayer::firstMatching(int typeId) const {
    const uint32_t bits = matchingTargets(typeId);
    if (!bits)
        return nullptr;
    // The lowest set bit is the first target in display order: a mask of 6 gives index 1. The test
    // for 0 above guarantees that the loop ends.
    size_t i = 0;
    while (!(bits & (1u << i)))
        ++i;
    return m_targets[i].get();
}

bool TargetLayer::isTargetType(const std::string& type) const {
    return isTargetType(typeIdOf(type));
}

bool TargetLayer::isTargetType(int typeId) const {
    if (m_targets.empty()) {
        ENG_ASSERT(false, "error! TargetLayer::getRandomTargetPos");
        return false;
    }
    return matchingTargets(typeId) != 0;
}

std::string TargetLayer::getTargetRandomBaseType() const {
    if (m_targets.empty() || !m_owner) {
        ENG_ASSERT(false, "error! TargetLayer::getRandomTargetPos");
        return std::string();
    }
    // Despite the name nothing is drawn by chance: the targets are walked in display order and the
    // first usable one wins. A fish target that has no entry in the collected table trips the
    // assertion and is passed over.
    static const int FISH_PART = typeIdOf(TYPE_PREFIX_ELEMENT);
    for (const auto& target : m_targets) {
        const int id = target->getTypeId();
        if (!typeNameContains(id, FISH_PART))
            continue;
        if (!m_owner->collected.has(id)) {
            ENG_ASSERT(false, "error! -- getTargetRandomBaseType");
            continue;
        }
        if (m_owner->collected.get(id) != 0)
            return target->getType();
    }
    return std::string();
}

eng::Vec2 TargetLayer::getCollectTargetPosition(const std::string& type) const {
    LevelTargetNode* node = firstMatching(typeIdOf(type));
    if (!node)
        return eng::Vec2(0, 0);
    // A node's position is relative to the container, so the container converts it.
    return m_pTargetContainer->convertToWorldSpace(node->getPosition());
}

namespace {
// A position is relative to the parent, so the parent does the conversion. A node without a parent
// gives its own position unchanged, and null gives (0, 0).
eng::Vec2 worldPosition(const eng::Node* node) {
    if (!node)
        return eng::Vec2(0, 0);
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}
} // namespace

eng::Vec2 TargetLayer::getMovesLabelPosition() const {
    return worldPosition(getMoveCountLabel());
}
eng::Vec2 TargetLayer::getBossHpPosition() const {
    return worldPosition(m_pBossTipNode.get());
}
eng::Vec2 TargetLayer::getCurPropElementPosition() const {
    return worldPosition(m_pCurrentElement2.get());
}
eng::Vec2 TargetLayer::getTargetElementPosition() const {
    return worldPosition(m_pTargetContainer.get()) + eng::Vec2(45, 0);
}

void TargetLayer::playCollectEffect(const std::string& type) {
    playCollectEffect(typeIdOf(type));
}

void TargetLayer::playCollectEffect(int typeId) {
    if (isBossLevel())
        return;
    const uint32_t bits = matchingTargets(typeId);
    // The loop ends when no set bit is left at i or above. As bit 31 is stripped from the mask, i
    // stops at 31 at the latest and the shift never reaches the full width of 32. A mask of 5
    // plays targets 0 and 2.
    for (size_t i = 0; bits >> i; ++i) {
        if (!(bits & (1u << i)))
            continue;
        LevelTargetNode* node = m_targets[i].get();
        AudioHelper::getInstance().playSoundEffect(SoundId::FlyTarget);
        eng::Node* icon = node->getTargetIconContainer();
        // The sound has already played by now, so pieces arriving during a bounce are still heard.
        // Starting another scaling on top would set two actions against each other on the same
        // icon.
        if (!icon || icon->getNumberOfRunningActions() > 0)
            continue;
        // An icon bounces once at a time: its bounce, made the first time, runs again from
        // its start whenever the icon is still (a sequence restarts as new).
        if (m_bounces.size() < m_targets.size())
            m_bounces.resize(m_targets.size());
        eng::RefPtr<eng::Action>& bounce = m_bounces[i];
        if (!bounce)
            bounce = eng::Sequence::create(
                {eng::DelayTime::create(0.05f), eng::ScaleTo::create(0.1f, 1.4f, 0.6f),
                 eng::ScaleTo::create(0.1f, 0.8f, 1.2f), eng::ScaleTo::create(0.1f, 1.1f, 0.9f),
                 eng::ScaleTo::create(0.1f, 1.0f, 1.0f)});
        icon->runAction(bounce.get());
    }
}

void TargetLayer::playBubbleCollectEffect() {
    playCollectEffect(TYPE_BUBBLE);
}

void TargetLayer::playReduceTargetNumEffect(const std::string& type, int amount) {
    playReduceTargetNumEffect(typeIdOf(type), amount);
}

void TargetLayer::playReduceTargetNumEffect(int typeId, int amount) {
    if (amount > 0)
        return;
    for (const auto& target : m_targets) {
        LevelTargetNode* node = target.get();
        // Compares the exact type and not through matches(), so a penalty on a single fish type
        // puts no number on an "element0" target.
        if (node->getTypeId() != typeId)
            continue;
        ReduceHp* number = ReduceHp::node(amount);
        if (!number)
            continue;
        node->addChild(number);
        number->runAction(
            eng::Sequence::create({eng::DelayTime::create(REDUCE_NUMBER_TIME), eng::RemoveSelf::create()}));
    }
}

void TargetLayer::showFailedFlag() {
    // The counts are written first, so that each node is asked whether it is completed with the
    // latest pieces in it.
    showPendingCounts();
    for (size_t i = 0; i < getTargetNodeCount(); ++i) {
        LevelTargetNode* node = getTargetNode(i);
        if (node && !node->isCompleted())
            node->showFailedFlag();
    }
}

void TargetLayer::showCurrentBasicSprite() {
    if (!m_owner)
        return;
    std::string fish = m_owner->composeBaseType;
    // Turns a bomb's name into that of its plain fish, for the digits 1 to 5: "bombelement3"
    // becomes "element3". Other names stay as they are.
    if (fish.size() == 12 && fish.compare(0, 11, "bombelement") == 0 && fish[11] >= '1' && fish[11] <= '5')
        fish = "element" + fish.substr(11);

    // Must run before m_shownImage is replaced below, as it hands the picture shown until now to
    // the first sprite. If "element/element2.png" was shown and "element4" comes in, the first
    // sprite takes element2 and the second gets element4.
    if (m_shownImage.empty()) {
        if (m_pCurrentElement1)
            m_pCurrentElement1->setVisible(false);
        if (m_pCurElement1Effect)
            m_pCurElement1Effect->setVisible(false);
        if (m_pCurElement2Effect)
            m_pCurElement2Effect->setVisible(false);
    } else {
        if (m_pCurElement1Effect)
            m_pCurElement1Effect->setVisible(false);
        if (m_pCurrentElement1) {
            m_pCurrentElement1->setVisible(true);
            m_pCurrentElement1->setTexture(m_shownImage);
            m_pCurrentElement1->setShaderProgram(standardShader());
        }
    }

    // Prefix and suffix take 12 of the 63 usable characters, which leaves 51 for the type name; a
    // longer one would be cut.
    char image[64];
    joinInto(image, sizeof image, {IMAGE_PREFIX, fish.c_str(), IMAGE_SUFFIX});
    // An empty type, or the fish already shown, leaves the second sprite, its effect and the
    // "switch" animation alone.
    if (image != m_shownImage && !fish.empty() && fish != m_shownType) {
        m_shownType = fish;
        if (m_pCurElement2Effect) {
            m_pCurElement2Effect->setVisible(true);
            m_pCurElement2Effect->resetSystem();
        }
        if (m_pCurrentElement2) {
            m_pCurrentElement2->setVisible(true);
            m_pCurrentElement2->setTexture(std::string(image));
            // Takes off the grey that an earlier call with an empty composeType may have left on
            // this sprite.
            m_pCurrentElement2->setShaderProgram(standardShader());
        }
        m_shownImage = image;
        if (eng::AnimationManager* manager = eng::AnimationManager::forNode(this))
            manager->runAnimationsForSequenceNamed("switch");
    }

    if (m_owner->composeType.empty()) {
        if (m_pCurElement1Effect)
            m_pCurElement1Effect->setVisible(false);
        if (m_pCurElement2Effect)
            m_pCurElement2Effect->setVisible(false);
        if (m_pCurrentElement2)
            m_pCurrentElement2->setShaderProgram(greyShader());
        // With no remembered picture, the next call hides the first sprite instead of showing an
        // outdated one.
        m_shownImage.clear();
    }
}

void TargetLayer::onCombElementBtnClicked(eng::Ref* /*sender*/) {
    // While the guide is active the tap does nothing, not even the button sound.
    if (m_owner && m_owner->guideActive)
        return;
    AudioHelper::getInstance().playSoundEffect(SoundId::Button);
    addMatchNoteLayer(this);
}
