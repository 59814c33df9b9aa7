/*
 * Builds a level button from its layout file and dresses it according to the player's progress.
 * node() reads the file through its own loader library, the reader delivers the label and the star
 * container to onAssignMember, and setLevel then chooses the state, the animation, the pictures
 * and the stars. The progress and the best score come from the player database, so a button shows
 * what was stored when setLevel last ran.
 */
#include "scene/LevelNode.h"

#include "gamelayer/GameLayerUtil.h"

#include "scene/LevelNodeLoader.h"

#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"

#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LabelBMFont.h"
#include "scene/Sprite.h"

#include <cstdio>
#include <cstring>

LevelNode* LevelNode::create() {
    return initAndAutorelease(new LevelNode());
}

LevelNode* LevelNode::node(int level) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("LevelNode", LevelNodeLoader::create());
    eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(library);
    auto* node = dynamic_cast<LevelNode*>(reader->readNodeGraphFromFile(LAYOUT_FILE));
    if (!node) {
        eng::log("WORLD MAP: \"%s\" gives no level node", LAYOUT_FILE);
        return nullptr;
    }
    // The number has to be written here because setLevel only shows or hides the label and leaves
    // its text alone. The buffer holds any 32-bit int, which needs at most 11 characters and the
    // terminator.
    if (node->m_levelLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", level);
        node->m_levelLabel->setString(text);
        node->m_levelLabel->setVisible(false);
    }
    node->setLevel(level);
    return node;
}

// The board's own rules decide which levels have a boss and which prop each level introduces.
bool LevelNode::isBossLevel(int level) { return GameLayerUtil::isBossLevel(level); }

std::string LevelNode::propFilePath(int level) { return GameLayerUtil::getPropFilePath(level); }

void LevelNode::setLevel(int level) {
    m_level = level;
    eng::AnimationManager* manager = eng::AnimationManager::forNode(this);
    const eng::Size size = getContentSize();
    const eng::Vec2 centre(size.width * 0.5f, size.height * 0.5f);

    const bool boss = isBossLevel(level);
    if (boss) {
        if (m_levelLabel)
            m_levelLabel->setVisible(false);
        // The logo is kept in a member so that another call for a boss level does not add a second
        // one.
        if (!m_bossLogo) {
            m_bossLogo = eng::Sprite::create(BOSS_LOGO);
            if (m_bossLogo) {
                m_bossLogo->setPosition(centre);
                addChild(m_bossLogo.get());
            }
        }
    }

    eng::RefPtr<eng::Sprite> prop;
    const std::string propFile = propFilePath(level);
    if (!propFile.empty()) {
        prop = eng::Sprite::create(propFile);
        if (prop) {
            prop->setScale(0.5f);
            prop->setOpacity(120);
            prop->setPosition(centre);
        }
    }

    const int maxLevel = DBHandler::m_instance.getMaxPlayLevel();
    // With a highest level of 12, level 11 is passed, 12 is current and 13 is locked.
    if (level < maxLevel) {
        m_stateName = "passedLevel";
        m_locked = false;
        if (m_levelLabel)
            m_levelLabel->setVisible(true);
    } else if (level == maxLevel) {
        m_stateName = "currentLevel";
        m_locked = false;
        if (m_levelLabel)
            m_levelLabel->setVisible(true);
    } else {
        m_stateName = "lockedLevel";
        m_locked = true;
        if (m_levelLabel)
            m_levelLabel->setVisible(false);
    }
    if (manager)
        manager->runAnimationsForSequenceNamed(m_stateName);
    // The picture was made before the state was known and joins the node only now. With a highest
    // level of 42, a prop of level 42 or 43 is added, while that of level 41 is dropped when the
    // local reference ends. A picture added by an earlier call stays and blocks a new one.
    if (prop && level >= maxLevel && !m_propSprite) {
        m_propSprite = prop;
        addChild(prop.get());
    }

    const int stars = ParamInfoLoader::getInstance().getStarsByLevelScore(
        level, DBHandler::m_instance.getLevelScore(level));
    if (m_starsContainer) {
        const auto& children = m_starsContainer->getChildren();
        // The second bound keeps a star count larger than the number of star nodes from reading
        // past the end of the children.
        for (int i = 0; i < stars && i < static_cast<int>(children.size()); ++i)
            children[i]->setVisible(true);
    }
}

bool LevelNode::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    if (std::strcmp(memberName, "m_pLevelLabel") == 0) {
        // A node of another kind leaves the label null and fails the check. The other methods test
        // the label before using it, so the button still works without a number.
        m_levelLabel = dynamic_cast<eng::LabelBMFont*>(node);
        ENG_ASSERT(m_levelLabel, "m_pLevelLabel");
        return m_levelLabel != nullptr;
    }
    if (std::strcmp(memberName, "m_pStarsContainer") == 0) {
        m_starsContainer = node;
        return true;
    }
    return false;
}
