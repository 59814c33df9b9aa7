/*
 * Builds a ControlButton from a layout spec. The base loader's properties go first, then
 * backgrounds, titles and their label, margins, switches and finally the callback with its event
 * mask. A malformed value ends the work with false, leaving what was already set on the button,
 * whereas a missing picture is only reported and loading goes on.
 */
#include "layout/ControlButtonLoader.h"

#include "base/Log.h"
#include "layout/ControlButton.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutImages.h"
#include "layout/LayoutReader.h"
#include "platform/FileUtils.h"
#include "scene/LabelBMFont.h"
#include "scene/LabelTTF.h"
#include "scene/Scale9Sprite.h"
#include "scene/Sprite.h"

namespace eng {

namespace {

// Matches the exact, case-sensitive name; `out` is left alone when nothing matches.
bool eventFromName(const std::string& name, ControlEvent& out) {
    static const struct {
        const char* name;
        ControlEvent event;
    } kNames[] = {{"touchDown", ControlEvent::TouchDown},
                  {"touchDragInside", ControlEvent::TouchDragInside},
                  {"touchDragOutside", ControlEvent::TouchDragOutside},
                  {"touchDragEnter", ControlEvent::TouchDragEnter},
                  {"touchDragExit", ControlEvent::TouchDragExit},
                  {"touchUpInside", ControlEvent::TouchUpInside},
                  {"touchUpOutside", ControlEvent::TouchUpOutside},
                  {"touchCancel", ControlEvent::TouchCancel},
                  {"valueChanged", ControlEvent::ValueChanged}};
    for (const auto& n : kNames) {
        if (name == n.name) {
            out = n.event;
            return true;
        }
    }
    return false;
}

} // namespace

// The loader is autoreleased, so a caller that wants to keep it must retain it.
ControlButtonLoader* ControlButtonLoader::create() {
    auto* l = new ControlButtonLoader();
    l->autorelease();
    return l;
}

Node* ControlButtonLoader::createNode(Node*, LayoutReader*) {
    return ControlButton::create();
}

bool ControlButtonLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                            LayoutReader* reader) {
    // Base properties come first, so whatever the button's own properties also affect is settled
    // by the code below.
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    auto* button = dynamic_cast<ControlButton*>(node);
    ENG_ASSERT(button != nullptr, "ControlButtonLoader: the loader made no ControlButton");
    if (!button)
        return true;
    using State = Control::State;

    Rect insets;
    // Presence is checked apart from the value, because the rectangle alone cannot tell "not
    // given" from a given one of zeros. The choice holds for all three backgrounds.
    bool nineSlice = spec.property("insets") != nullptr;
    if (!reader->optionalRect(spec, "insets", insets))
        return false;
    const struct {
        const char* key;
        State state;
    } backgrounds[] = {{"background", State::Normal},
                       {"backgroundHighlighted", State::Highlighted},
                       {"backgroundDisabled", State::Disabled}};
    for (const auto& b : backgrounds) {
        std::string ref;
        if (!reader->optionalString(spec, b.key, ref))
            return false;
        // An absent and an empty picture name are treated alike: the state gets no background of
        // its own and shows the normal one.
        if (ref.empty())
            continue;
        Node* bg = nineSlice ? static_cast<Node*>(createLayoutScale9Sprite(ref, insets))
                             : static_cast<Node*>(createLayoutSprite(ref));
        if (bg)
            button->setBackgroundForState(bg, b.state);
        else
            reader->reportMissingAsset("picture \"" + ref + "\" not found");
    }

    std::string titleFont, systemFont;
    float fontSize = 24;
    if (!reader->optionalString(spec, "titleFont", titleFont) ||
        !reader->optionalString(spec, "titleSystemFont", systemFont) ||
        !reader->optionalFloat(spec, "titleFontSize", fontSize))
        return false;
    const struct {
        const char* text;
        const char* color;
        State state;
    } titles[] = {{"title", "titleColor", State::Normal},
                  {"titleHighlighted", "titleColorHighlighted", State::Highlighted},
                  {"titleDisabled", "titleColorDisabled", State::Disabled}};
    bool anyTitle = false;
    for (const auto& t : titles) {
        std::string text;
        Color3B color;
        if (!reader->optionalString(spec, t.text, text) || !reader->optionalColor(spec, t.color, color))
            return false;
        // Here presence counts, not content: "titleHighlighted": "" blanks the title while
        // pressed, whereas leaving it out falls back to the normal title. The colours work the
        // same way, so an absent one does not store the default of `color`.
        if (spec.property(t.text)) {
            button->setTitleForState(text, t.state);
            anyTitle = true;
        }
        if (spec.property(t.color))
            button->setTitleColorForState(color, t.state);
    }
    // Any one title is enough to need a label; colours alone make none. The texts are already on
    // the button, so the label starts with the normal one (empty if only another state has a
    // title), and setTitleLabel() then lays it out with the current state's text and colour.
    if (anyTitle) {
        Node* label = nullptr;
        if (!titleFont.empty()) {
            if (!FileUtils::getInstance().isFileExist(titleFont)) {
                reader->reportError("bitmap font \"" + titleFont + "\" not found");
                return false;
            }
            label = LabelBMFont::create(button->getTitleForState(State::Normal), titleFont);
            if (!label) {
                reader->reportError("bitmap font \"" + titleFont + "\" cannot be used");
                return false;
            }
        } else {
            // The size matters only for a system font; with "titleFont" it is neither checked nor
            // used.
            if (fontSize <= 0) {
                reader->reportError("'titleFontSize' must be positive");
                return false;
            }
            label = LabelTTF::create(button->getTitleForState(State::Normal),
                                     systemFont.empty() ? std::string("sans-serif") : systemFont, fontSize);
        }
        button->setTitleLabel(label);
    }

    const LayoutValue* margins = spec.property("margins");
    if (margins) {
        // The list check must stay first, as it guards the two index accesses after it. Zero
        // margins are accepted, negative ones are not.
        if (!margins->isNumberList(2) || margins->asList()[0].asNumber() < 0 ||
            margins->asList()[1].asNumber() < 0) {
            reader->reportError("'margins' must be [horizontal, vertical]");
            return false;
        }
        button->setMargins(margins->asList()[0].asFloat(), margins->asList()[1].asFloat());
    }

    bool enabled = true, zoom = false;
    int priority = Control::DEFAULT_TOUCH_PRIORITY;
    if (!reader->optionalBool(spec, "enabled", enabled) ||
        !reader->optionalBool(spec, "zoomOnTouchDown", zoom) ||
        !reader->optionalInt(spec, "touchPriority", priority))
        return false;
    button->setEnabled(enabled);
    button->setZoomOnTouchDown(zoom);
    button->setTouchPriority(priority);

    // Replaced as a whole when "events" is given: ["touchDown", "touchUpInside"] gives 1 | 32 =
    // 33, without the default being added. Repeated names change nothing.
    ControlEvent events = ControlEvent::TouchUpInside;
    if (const LayoutValue* list = spec.property("events")) {
        events = ControlEvent::None;
        // An empty list is an error, since its mask would be None and the callback could never be
        // called.
        bool ok = list->isList() && !list->asList().empty();
        // Anything but a non-empty list is swapped for an empty vector, so the loop does not run
        // on it. One bad entry clears `ok` for good, and the whole list is then rejected.
        for (const LayoutValue& e : ok ? list->asList() : std::vector<LayoutValue>()) {
            ControlEvent one;
            if (!e.isString() || !eventFromName(e.asString(), one))
                ok = false;
            else
                events = events | one;
        }
        if (!ok) {
            reader->reportError("'events' must be a list of control event names");
            return false;
        }
    }
    // The events are checked even when no callback is resolved, so a misspelt name is reported
    // either way.
    if (ControlCallback cb = reader->resolveControlCallback(spec))
        button->addCallback(std::move(cb), events);
    return true;
}

} // namespace eng
