// The heart messages dialog: lists the pending incoming heart requests (friends asking for
// a heart, friends giving one), every row ticked at first; the player unticks rows with a
// tap, ticks or unticks all with the select-all box, and accepts. Accepting turns every
// ticked gift into one life and answers every ticked ask with a heart (one request to all
// those askers); both are consumed and leave the network. Unticked rows stay pending. The
// request list is then checked again, which refreshes the map's message counter. A request
// is used once: a row whose request was taken meanwhile (by another dialog) gives nothing.
//
// Read from "newccb/ui/MessagePopLayer.ccbi" (class "MessagePopLayer"); modal (-128, every
// touch claimed). The rows scroll vertically in a list at -129 inside "m_pMsgContainer":
// a tap on a row flips its tick, a drag scrolls and flips nothing.
// Depends on the social-network plugin, the social handler's friend dictionary, the player
// database and AudioHelper.
#pragma once

#include "scene/PopWindow.h"

#include <vector>

class MessageNode;
class ScrollView;

class MessagePopLayer : public PopWindow {
  public:
    static constexpr const char* LAYOUT = "newccb/ui/MessagePopLayer.ccbi";
    static constexpr float ROW_WIDTH = 440;
    static constexpr float ROW_HEIGHT = 110;
    static constexpr int LIST_TOUCH_PRIORITY = -129;
    static constexpr const char* ANSWER_MESSAGE = "send you one heart";

    static MessagePopLayer* create();
    // The dialog read from its layout (nullptr, logged, when it cannot be read); the caller
    // adds it as a child.
    static MessagePopLayer* node();

    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    // The select-all tick shows exactly when every row is ticked (also with no rows).
    void check();
    void onCheckAll();
    void onAccept();
    void onCancelBtnClicked();

    const std::vector<eng::RefPtr<MessageNode>>& getRows() const { return m_rows; }
    ScrollView* getScrollView() const { return m_scrollView.get(); }
    // The node holding the rows (the scroll view's container).
    eng::Node* getContentNode() const { return m_content.get(); }
    int getTouchedRow() const { return m_touchedRow; }
    eng::Node* getNoMsgContainer() const { return member("m_pNoMsgContainer"); }
    eng::Node* getMsgContainer() const { return member("m_pMsgContainer"); }
    eng::Node* getCheckAllTipNode() const { return member("m_pCheckAllTipNode"); }

  private:
    MessagePopLayer();
    void buildList();
    // The last row whose box holds the touch inside the visible list, or -1.
    int rowAt(eng::Touch* touch) const;
    // Plays the button sound and the "exit" sequence; removed 0.5 s later.
    void close();

    std::vector<eng::RefPtr<MessageNode>> m_rows;
    eng::RefPtr<ScrollView> m_scrollView;
    eng::RefPtr<eng::Node> m_content;
    int m_touchedRow = -1;
};

using MessagePopLayerLoader = DialogLoader<MessagePopLayer>;
