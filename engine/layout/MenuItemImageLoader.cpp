/*
 * Makes MenuItemImage nodes and gives them their pictures, then leaves the enabled flag and the
 * callback to MenuItemLoader. A property of the wrong type or an item without a normal picture
 * name ends with false, while a named picture that cannot be found is only logged.
 */
#include "layout/MenuItemImageLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "layout/MenuItemImage.h"

namespace eng {

MenuItemImageLoader* MenuItemImageLoader::create() {
    auto* l = new MenuItemImageLoader();
    l->autorelease();
    return l;
}

Node* MenuItemImageLoader::createNode(Node*, LayoutReader*) {
    return MenuItemImage::create();
}

bool MenuItemImageLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                            LayoutReader* reader) {
    auto* item = dynamic_cast<MenuItemImage*>(node);
    ENG_ASSERT(item != nullptr, "MenuItemImageLoader: the loader made no MenuItemImage");
    if (item) {
        std::string normal, selected, disabled;
        // An absent property leaves its string empty, and empty means "not given" below, so an
        // empty text in the file counts as absent too.
        if (!reader->optionalString(spec, "normal", normal) ||
            !reader->optionalString(spec, "selected", selected) ||
            !reader->optionalString(spec, "disabled", disabled))
            return false;
        if (normal.empty()) {
            reader->reportError("a MenuItemImage needs a 'normal' picture");
            return false;
        }
        // Pairs each name with its setter, so one loop handles all three states alike. The
        // references point at the strings above, which outlive the table.
        const struct {
            const std::string& ref;
            bool (MenuItemImage::*set)(const std::string&);
        } images[] = {{normal, &MenuItemImage::setNormalImageName},
                      {selected, &MenuItemImage::setSelectedImageName},
                      {disabled, &MenuItemImage::setDisabledImageName}};
        for (const auto& image : images)
            if (!image.ref.empty() && !(item->*image.set)(image.ref))
                reader->reportMissingAsset("picture \"" + image.ref + "\" not found");
    }
    return MenuItemLoader::onApplyProperties(node, spec, parentSize, reader);
}

} // namespace eng
