/*
 * Builds the display of one collection target and keeps its count and marks in step with the
 * progress. node() reads the layout with a loader private to this unit; the named members are
 * bound and checked during that read, and only afterwards are the type, the icon and the first
 * count filled in. From then on setCollectCount redraws only when the collected count or the
 * target differs from what it last handled. showFailedFlag clears half of that record, so the next
 * count is drawn again.
 */
#include "scene/LevelTargetNode.h"

#include "ElementDefine.h"

#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/LabelText.h"
#include "layout/LayoutReader.h"
#include "scene/Sprite.h"

#include <charconv>
#include <cstring>

#include "layout/NodeLoader.h"
#include "layout/NodeLoaderLibrary.h"

namespace {
constexpr const char* SOURCE = "Classes/scene/PopWindow";

class LevelTargetNodeLoader : public eng::NodeLoader {
public:
    static LevelTargetNodeLoader* create() {
        auto* loader = new LevelTargetNodeLoader();
        loader->autorelease();
        return loader;
    }
    eng::Node* createNode(eng::Node*, eng::LayoutReader*) override { return LevelTargetNode::create(); }
};
} // namespace

const eng::Color3B LevelTargetNode::COMPLETED_COLOR(0, 129, 14);
const eng::Color3B LevelTargetNode::FAILED_COLOR(180, 29, 0);

LevelTargetNode* LevelTargetNode::create() {
    auto* node = new LevelTargetNode();
    node->init();
    node->autorelease();
    return node;
}

LevelTargetNode* LevelTargetNode::node(const std::string& type, int count, bool boss) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("LevelTargetNode", LevelTargetNodeLoader::create());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    auto* target = dynamic_cast<LevelTargetNode*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!target) {
        eng::log("PopWindow: \"%s\" did not give a target node", LAYOUT);
        return nullptr;
    }
    target->m_targetCount = count;
    target->setType(type);
    eng::Sprite* icon = eng::Sprite::create("element/" + type + ".png");
    if (icon && target->m_pTargetIconContainer) {
        icon->setScale(0.5f);
        target->m_pTargetIconContainer->addChild(icon);
    }
    // A boss target gets a slightly larger icon and its own sequence, and its count label is not
    // written here. The sequence is looked up first, so a layout without "boss" simply keeps its
    // normal look.
    if (boss) {
        if (icon) icon->setScale(0.55f);
        if (eng::AnimationManager* manager = eng::AnimationManager::forNode(target)) {
            if (manager->hasSequence("boss")) manager->runAnimationsForSequenceNamed("boss");
        }
    } else if (target->m_pCountLabel) {
        // This text is not entered in the shown record, so a first setCollectCount(0) still runs
        // in full.
        eng::setLabelText(target->m_pCountLabel.get(), "0/" + std::to_string(count));
    }
    return target;
}

// Name and number have to change together, since callers may read either one. The icon is chosen
// in node() and does not follow a later change of type.
void LevelTargetNode::setType(const std::string& type) {
    m_type = type;
    m_typeId = typeIdOf(type);
}

// The target is compared as well because setTargetCount only stores its value. After a change from
// 20 to 25, calling this again with the same collected count brings the label up to date.
void LevelTargetNode::setCollectCount(int collected) {
    // The HUD asks after every piece taken; the same count shows the same.
    if (collected == m_shownCollected && m_targetCount == m_shownTarget) return;
    m_shownCollected = collected;
    m_shownTarget = m_targetCount;
    // A target of -1, the initial value, means there is no count to reach: the label stays as it
    // is and the target is never complete.
    if (m_targetCount == -1) {
        m_completed = false;
        return;
    }
    if (m_pCountLabel) {
        // "collected/target", written without the cost of a format string.
        char text[32];
        // 7 of 20 becomes "7/20". An int takes at most 11 characters, so the first number fits its
        // 15, and both numbers with the slash need at most 23 of the 32. No terminator is written,
        // which is why the string is built from the range up to end.
        char* end = std::to_chars(text, text + 15, collected).ptr;
        *end++ = '/';
        end = std::to_chars(end, text + sizeof text, m_targetCount).ptr;
        eng::setLabelText(m_pCountLabel.get(), std::string(text, end));
    }
    // Going past the target counts as reaching it, so 21 of 20 is complete too.
    if (collected >= m_targetCount) {
        m_completed = true;
        if (m_pCompletedIcon) m_pCompletedIcon->setVisible(true);
        if (m_pCountLabel) m_pCountLabel->setColor(COMPLETED_COLOR);
    }
}

// Forgetting the shown target makes the next setCollectCount pass its early return even with
// unchanged numbers. Without this, the red count would stay after a repeated call with the same
// count.
void LevelTargetNode::showFailedFlag() {
    m_shownTarget = NOT_SHOWN;
    if (m_pCompletedIcon) m_pCompletedIcon->setVisible(false);
    if (m_pCrossIcon) m_pCrossIcon->setVisible(true);
    if (m_pCountLabel) m_pCountLabel->setColor(FAILED_COLOR);
}

bool LevelTargetNode::onAssignMember(eng::Ref* target, const char* name, eng::Node* node) {
    if (target != this) return false;
    struct Slot {
        const char* name;
        eng::RefPtr<eng::Node>* slot;
    };
    // Every slot is a plain node, so a member is matched by name alone and its kind is not
    // checked. A new member needs an entry here and in the list of onNodeLoaded.
    const Slot slots[] = {{"m_pTargetIconContainer", &m_pTargetIconContainer},
                          {"m_pCountLabel", &m_pCountLabel},
                          {"m_pCrossIcon", &m_pCrossIcon},
                          {"m_pCompletedIcon", &m_pCompletedIcon},
                          {"m_pBG", &m_pBG}};
    for (const Slot& s : slots) {
        if (std::strcmp(name, s.name) == 0) {
            *s.slot = node;
            return true;
        }
    }
    return false;
}

void LevelTargetNode::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this) return;
    const std::pair<const char*, bool> members[] = {{"m_pTargetIconContainer", m_pTargetIconContainer != nullptr},
                                                    {"m_pCountLabel", m_pCountLabel != nullptr},
                                                    {"m_pCrossIcon", m_pCrossIcon != nullptr},
                                                    {"m_pCompletedIcon", m_pCompletedIcon != nullptr},
                                                    {"m_pBG", m_pBG != nullptr}};
    // The loop goes on after a missing member, so one load reports all of them. The methods above
    // test each member before using it.
    for (const auto& m : members) {
        if (!m.second) {
            const std::string message = std::string(m.first) + " is not bound";
            eng::assertFailed(message.c_str(), SOURCE, "onAssignMember", __LINE__);
        }
    }
}
