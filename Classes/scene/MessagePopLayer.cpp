/*
 * Builds a scrolling list of rows from the pending heart requests, lets taps change their ticks
 * and turns the ticked ones into lives and answers. Entering the stage runs buildList(); touches
 * then come in as began, ended or cancelled and share m_touchedRow, the index in m_rows of the
 * pressed row, or -1. After a rebuild or a tap, check() brings the select-all tick into line with
 * the rows. onAccept() looks up a row's request again before consuming it, because the rows keep
 * the records they were built with.
 */
#include "scene/MessagePopLayer.h"

#include "database/DBHandler.h"
#include "scene/MessageNode.h"
#include "scene/TapRoutingScrollView.h"
#include "social/HeartMessages.h"
#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "input/Touch.h"
#include "layout/NodeLoaderLibrary.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
constexpr const char* SOURCE = "Classes/scene/MessagePopLayer.cpp";

// The manager's pending request that a row stands for. A check of the requests made while
// the dialog is open replaces the manager's records by new ones with the same ids, and a
// request consumed meanwhile is no longer pending: nullptr then.
social::SocialRequest* stillPending(social::SocialRequestManager* manager, const social::SocialRequest* row) {
    // A row without a request matches nothing, and the ID comparison below needs a record to read.
    if (!row)
        return nullptr;
    for (social::SocialRequest* request : manager->getPendingRequests()) {
        if (request == row || request->getRequestID() == row->getRequestID())
            return request;
    }
    return nullptr;
}
} // namespace

MessagePopLayer::MessagePopLayer() {
    expectMembers({"m_pNoMsgContainer", "m_pMsgContainer", "m_pCheckAllTipNode"}, SOURCE);
    m_openSound = true;
}

MessagePopLayer* MessagePopLayer::create() {
    auto* layer = new MessagePopLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

MessagePopLayer* MessagePopLayer::node() {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    // The registered name must equal the class name of the layout's root; the loader then makes
    // the dialog through create().
    library->registerNodeLoader("MessagePopLayer", MessagePopLayerLoader::create());
    return readLayout<MessagePopLayer>(LAYOUT, library);
}

void MessagePopLayer::onEnter() {
    PopWindow::onEnter();
    if (eng::Node* none = getNoMsgContainer())
        none->setVisible(false);
    if (eng::Node* list = getMsgContainer())
        list->setVisible(true);
    buildList();
    // Comes after buildList(), because the select-all tick is worked out from the new rows.
    check();
}

// Starts from nothing when the dialog enters again: the old scroll view is taken out, or a second
// list would lie over it, and the touched index is dropped because it pointed into the old rows.
// Ticks changed earlier are lost with those rows.
void MessagePopLayer::buildList() {
    eng::Node* area = getMsgContainer();
    if (!area)
        return;
    if (m_scrollView)
        m_scrollView->removeFromParent();
    m_rows.clear();
    m_touchedRow = -1;

    const std::vector<social::SocialRequest*> messages =
        heartmessages::pending(social::SocialNetwork::getInstance());
    const int n = static_cast<int>(messages.size());
    eng::log("%d", n);

    const eng::Size view = area->getContentSize();
    // At least as tall as the visible area, so that a short list hangs from the top. In an area
    // 400 high, 5 rows give max(550, 400) = 550 and 2 rows give max(220, 400) = 400.
    const float height = std::max(static_cast<float>(n) * ROW_HEIGHT, view.height);
    m_content = eng::Node::create();
    m_content->setContentSize(eng::Size(ROW_WIDTH, height));
    for (int i = 0; i < n; ++i) {
        MessageNode* row = MessageNode::node(messages[static_cast<size_t>(i)]);
        if (!row)
            continue;
        // y grows upwards, so the first row gets the highest place: with height 550, row 0 lies at
        // 550 - 110 = 440 and row 4 at 550 - 550 = 0. A row that could not be made leaves its
        // place empty, and the rows after it have a smaller index in m_rows than in messages.
        row->setPosition(eng::Vec2(0, height - (static_cast<float>(i) * ROW_HEIGHT + ROW_HEIGHT)));
        m_content->addChild(row);
        m_rows.emplace_back(row);
    }

    m_scrollView = TapRoutingScrollView::create(view, m_content.get());
    if (!m_scrollView)
        return;
    m_scrollView->setDirection(ScrollView::DIRECTION_VERTICAL);
    m_scrollView->setClippingToBounds(true);
    m_scrollView->setPosition(eng::Vec2(0, 0));
    // Brings the first row into view: 400 - 550 = -150 lowers the content until its top meets the
    // top of the area. Content exactly as tall as the area gives 0.
    m_scrollView->setContentOffset(eng::Vec2(0, view.height - height));
    // One below the dialog's own priority, so the list is asked before the dialog, which claims
    // whatever reaches it.
    m_scrollView->setTouchPriority(LIST_TOUCH_PRIORITY);
    area->addChild(m_scrollView.get());
}

int MessagePopLayer::rowAt(eng::Touch* touch) const {
    if (!m_content || !m_scrollView)
        return -1;
    // Rows scrolled out of the list are hidden by its clipping: a touch there is not theirs.
    if (!m_scrollView->getViewRect().containsPoint(touch->getLocation()))
        return -1;
    // The rows' boxes are in the content node's coordinates; converting the touch into them
    // accounts for the scrolling.
    const eng::Vec2 point = m_content->convertToNodeSpace(touch->getLocation());
    int found = -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->getBoundingBox().containsPoint(point))
            found = static_cast<int>(i);
    }
    return found;
}

bool MessagePopLayer::onTouchBegan(eng::Touch* touch) {
    m_touchedRow = rowAt(touch);
    if (m_touchedRow >= 0)
        m_rows[static_cast<size_t>(m_touchedRow)]->setSelected(true);
    // Claimed even when no row was hit, so a touch beside the rows does not reach what lies under
    // the dialog.
    return true;
}

void MessagePopLayer::onTouchEnded(eng::Touch* touch) {
    if (m_touchedRow >= 0 && m_touchedRow < static_cast<int>(m_rows.size())) {
        MessageNode* row = m_rows[static_cast<size_t>(m_touchedRow)].get();
        row->setSelected(false);
        // The release must fall on the row where the touch began; sliding to another row clears
        // the highlight and leaves both ticks as they were.
        if (rowAt(touch) == m_touchedRow)
            row->setChecked(!row->isChecked());
    }
    m_touchedRow = -1;
    check();
}

// Drops the press without flipping a tick, so the select-all tick needs no update.
void MessagePopLayer::onTouchCancelled(eng::Touch* /*touch*/) {
    if (m_touchedRow >= 0 && m_touchedRow < static_cast<int>(m_rows.size()))
        m_rows[static_cast<size_t>(m_touchedRow)]->setSelected(false);
    m_touchedRow = -1;
}

void MessagePopLayer::check() {
    const bool all = std::all_of(m_rows.begin(), m_rows.end(),
                                 [](const eng::RefPtr<MessageNode>& row) { return row->isChecked(); });
    if (eng::Node* tick = getCheckAllTipNode())
        tick->setVisible(all);
}

void MessagePopLayer::onCheckAll() {
    eng::Node* tick = getCheckAllTipNode();
    if (!tick)
        return;
    // The new state comes from the box, not from the single rows: with 3 of 5 rows ticked the box
    // is off, so one press ticks all 5 and the next unticks them.
    const bool state = !tick->isVisible();
    tick->setVisible(state);
    for (const auto& row : m_rows)
        row->setChecked(state);
}

void MessagePopLayer::onAccept() {
    // The dialog is still on the stage while its exit plays; a second press then must not go
    // through the rows again.
    if (isClosing())
        return;
    social::SocialNetwork* network = social::SocialNetwork::getInstance();
    social::SocialRequestManager* manager = network->getRequestManager();
    std::vector<std::string> askers;
    for (const auto& row : m_rows) {
        if (!row->isChecked() || !manager)
            continue;
        // A request is used once: what it gives is given only when it could be consumed.
        social::SocialRequest* request = stillPending(manager, row->getRequest());
        if (!request) {
            if (row->getRequest())
                eng::log("MessagePopLayer: request %s is no longer pending",
                         row->getRequest()->getRequestID().c_str());
            continue;
        }
        if (heartmessages::isAsk(request)) {
            social::SocialFriend* sender = request->getSender();
            // Copied before the request is consumed, so the answer does not depend on the record
            // afterwards.
            const std::string asker = sender ? sender->getFBID() : std::string();
            // consumeItem() stands first in the test: an ask without a known sender is consumed as
            // well, but adds nobody to answer.
            if (manager->consumeItem(request) && !asker.empty())
                askers.push_back(asker);
        } else if (heartmessages::isGift(request)) {
            if (manager->consumeItem(request))
                DBHandler::m_instance.addOneLife();
        }
    }
    if (!askers.empty()) {
        const social::RequestData data{{heartmessages::GIVE_KEY, "1"}};
        network->sendRequestToFriends(social::SocialNetwork::REQUEST_GIFT, ANSWER_MESSAGE, &askers, &data,
                                      "");
    }
    if (manager)
        manager->clearCompletedRequestList();
    network->checkIncomingRequests();
    close();
}

void MessagePopLayer::onCancelBtnClicked() {
    if (isClosing())
        return;
    close();
}

// closeWithExit() sets the closing flag that both button handlers test before they come here.
void MessagePopLayer::close() {
    playButtonSound();
    closeWithExit();
}

// The strings must match the layout's selector names exactly; another name gives nullptr. The
// callback holds a bare this, so it must not outlive the dialog.
eng::MenuCallback MessagePopLayer::onResolveMenuSelector(eng::Ref* target, const char* name) {
    if (target != this)
        return nullptr;
    if (std::strcmp(name, "onCancelBtnClicked") == 0)
        return [this](eng::Ref*) { onCancelBtnClicked(); };
    return nullptr;
}

eng::ControlCallback MessagePopLayer::onResolveControlSelector(eng::Ref* target, const char* name) {
    if (target != this)
        return nullptr;
    if (std::strcmp(name, "onCheckAll") == 0)
        return [this](eng::Ref*, eng::ControlEvent) { onCheckAll(); };
    if (std::strcmp(name, "onAccept") == 0)
        return [this](eng::Ref*, eng::ControlEvent) { onAccept(); };
    return nullptr;
}
