// A menu item drawn with one node per state: the normal image, the image shown while the item
// is selected and the image of a disabled item (either may be missing; the normal one then
// stands in). The images fill the item from its bottom left corner; the item is as large as
// its normal image.
#pragma once

#include "layout/MenuItem.h"

namespace eng {

class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  MenuCallback callback = nullptr);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal.get(); }
    Node* getSelectedImage() const { return m_selectedImage.get(); }
    Node* getDisabledImage() const { return m_disabled.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    MenuItemSprite() = default;
    // Shows the image of the present state and hides the others.
    void updateImagesVisibility();

  private:
    void replaceImage(RefPtr<Node>& slot, Node* image);

    RefPtr<Node> m_normal, m_selectedImage, m_disabled;
};

} // namespace eng
