/*
 * Builds one row of the heart message list from a social request. node() reads the layout, during
 * which the named members are bound and checked, and then sets the icons, the text and the
 * sender's photo according to the request. A missing request, sender or photo only leaves out the
 * part that depends on it. Afterwards the row changes through setChecked and setSelected.
 */
#include "scene/MessageNode.h"

#include "scene/LayoutMembers.h"
#include "social/FBHandler.h"
#include "social/HeartMessages.h"

#include "base/Log.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "scene/LabelTTF.h"
#include "scene/Sprite.h"

#include <algorithm>

namespace {
constexpr const char* SOURCE = "Classes/scene/MessageNode.cpp";
}

MessageNode* MessageNode::create() {
    auto* row = new MessageNode();
    row->init();
    row->autorelease();
    return row;
}

MessageNode* MessageNode::node(social::SocialRequest* request) {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("MessageNode", MessageNodeLoader::loader());
    eng::LayoutReader* reader = eng::LayoutReader::create(library);
    // The cast gives null both when the file cannot be read and when its root is of another class.
    auto* row = dynamic_cast<MessageNode*>(reader->readNodeGraphFromFile(LAYOUT));
    if (!row) {
        eng::log("MessageNode: cannot read %s", LAYOUT);
        return nullptr;
    }
    row->m_request = request;
    social::SocialFriend* sender = request ? request->getSender() : nullptr;
    const std::string name = sender ? sender->getName() : std::string();
    const bool gift = heartmessages::isGift(request);
    // A request counts as an ask only if it is not a gift, so at most one of the two icons is
    // visible. When it is neither, both are hidden and the description keeps the text of the
    // layout.
    const bool ask = !gift && heartmessages::isAsk(request);
    if (row->m_pGetHeartIcon)
        row->m_pGetHeartIcon->setVisible(gift);
    if (row->m_pSendHeartIcon)
        row->m_pSendHeartIcon->setVisible(ask);
    if (row->m_pDescriptionLabel && (gift || ask))
        row->m_pDescriptionLabel->setString(name +
                                            (gift ? "\ngave you one heart!" : "\nasked you one heart!"));
    // A new row starts out ticked but without the selection background.
    row->setChecked(true);
    row->setSelected(false);

    // The photo path is taken from the friend record that FBHandler holds for this ID, not from
    // the request's sender. A sender without such a record gets no photo.
    social::SocialFriend* record = sender ? FBHandler::m_instance.getFriend(sender->getFBID()) : nullptr;
    if (record && !record->getPhotoPath().empty() && row->m_pAvatarContainer) {
        if (eng::Sprite* photo = eng::Sprite::create(record->getPhotoPath())) {
            // Centred in the container and shrunk to fit it.
            const eng::Size box = row->m_pAvatarContainer->getContentSize();
            const eng::Size size = photo->getContentSize();
            photo->setPosition(eng::Vec2(box.width / 2, box.height / 2));
            // The smaller ratio makes both sides fit: a photo of 100 by 80 in a box of 50 by 50
            // gives 0.5 and 0.625, so it is scaled by 0.5. The limit of 1 keeps small photos from
            // being enlarged, and the size tests prevent a division by zero.
            if (box.width > 0 && box.height > 0 && size.width > 0 && size.height > 0)
                photo->setScale(std::min(1.0f, std::min(box.width / size.width, box.height / size.height)));
            row->m_pAvatarContainer->addChild(photo);
        }
    }
    return row;
}

bool MessageNode::onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) {
    if (target != this)
        return false;
    layoutmembers::Binder bind(memberName, node, SOURCE, __FUNCTION__, __LINE__);
    // The chain stops at the first member that takes the node. A node of the wrong kind is
    // reported by its own entry, and the remaining names do not match, so the result is false.
    return bind("m_pCheckedNode", m_pCheckedNode) || bind("m_pSelectedBG", m_pSelectedBG) ||
           bind("m_pAvatarContainer", m_pAvatarContainer) ||
           bind("m_pDescriptionLabel", m_pDescriptionLabel) || bind("m_pGetHeartIcon", m_pGetHeartIcon) ||
           bind("m_pSendHeartIcon", m_pSendHeartIcon);
}

void MessageNode::onNodeLoaded(eng::Node* node, eng::NodeLoader* /*loader*/) {
    if (node != this)
        return;
    layoutmembers::Checker check("MessageNode", SOURCE, "onAssignMember", __LINE__);
    // The results are deliberately not combined, because joining the calls with && would stop at
    // the first missing member and leave the others unreported.
    check("m_pCheckedNode", m_pCheckedNode);
    check("m_pSelectedBG", m_pSelectedBG);
    check("m_pAvatarContainer", m_pAvatarContainer);
    check("m_pDescriptionLabel", m_pDescriptionLabel);
    check("m_pGetHeartIcon", m_pGetHeartIcon);
    check("m_pSendHeartIcon", m_pSendHeartIcon);
}

// The state is stored even when the layout gave no check mark, so it does not depend on the
// picture.
void MessageNode::setChecked(bool checked) {
    m_checked = checked;
    if (m_pCheckedNode)
        m_pCheckedNode->setVisible(checked);
}

// Only the background changes; unlike the tick, no separate flag is kept here.
void MessageNode::setSelected(bool selected) {
    if (m_pSelectedBG)
        m_pSelectedBG->setVisible(selected);
}

MessageNodeLoader* MessageNodeLoader::loader() {
    auto* loader = new MessageNodeLoader();
    loader->autorelease();
    return loader;
}

eng::Node* MessageNodeLoader::createNode(eng::Node* /*parent*/, eng::LayoutReader* /*reader*/) {
    return MessageNode::create();
}
