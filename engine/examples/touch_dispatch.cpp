// Touch dispatch, headless: a modal dialog above a board, then a scroll view taking a drag
// over from the map below it. Prints who hears what and exits 0.
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"

#include <cstdio>
#include <string>

using namespace eng;

namespace {
struct Handler : TouchDelegate {
    Handler(const char* name, bool claims) : name(name), claims(claims) {}
    bool onTouchBegan(Touch* t) override {
        std::printf("  %-8s began   #%d at (%.0f, %.0f)%s\n", name, t->getID(), t->getLocation().x,
                    t->getLocation().y, claims ? " -> claimed" : "");
        return claims;
    }
    void onTouchMoved(Touch* t) override {
        std::printf("  %-8s moved   #%d to (%.0f, %.0f)\n", name, t->getID(), t->getLocation().x,
                    t->getLocation().y);
    }
    void onTouchEnded(Touch* t) override { std::printf("  %-8s ended   #%d\n", name, t->getID()); }
    void onTouchCancelled(Touch* t) override { std::printf("  %-8s cancelled #%d\n", name, t->getID()); }
    const char* name;
    bool claims;
};

// Same priority as the map and registered after it, so it sees every touch first; a drag of
// more than 10 points is taken away from everybody else.
struct Scroller : Handler {
    Scroller() : Handler("scroll", true) {}
    void onTouchMoved(Touch* t) override {
        Handler::onTouchMoved(t);
        if (t->getLocation().distance(t->getStartLocation()) <= 10)
            return;
        TouchDispatcher* d = TouchDispatcher::getInstance();
        d->cancelTouches({t});
        d->findHandler(this)->claimTouch(t);
    }
    void onTouchCancelled(Touch*) override {}
};

struct Back : KeypadDelegate {
    void keyBackClicked() override { std::printf("  back key -> close the dialog\n"); }
};
} // namespace

int main() {
    TouchDispatcher* d = TouchDispatcher::getInstance();

    std::printf("A modal dialog (priority -128, swallows) over the board (priority 1):\n");
    Handler board("board", true), dialog("dialog", true);
    d->addTargetedDelegate(&board, 1, false);
    d->addTargetedDelegate(&dialog, -128, true);
    d->touchBegan(1, {320, 480});
    d->touchEnded(1, {320, 480});
    std::printf("The dialog closes; the board hears the next touch:\n");
    d->removeDelegate(&dialog);
    d->touchBegan(2, {100, 200});
    d->touchEnded(2, {100, 200});
    d->removeAllDelegates();

    std::printf("A scroll view over the world map (both priority 0):\n");
    Handler map("map", true);
    Scroller scroll;
    d->addTargetedDelegate(&map, 0, true);
    d->addTargetedDelegate(&scroll, 0, false);
    d->touchBegan(3, {300, 300});
    d->touchMoved(3, {300, 305});
    d->touchMoved(3, {300, 330});
    d->touchEnded(3, {300, 360});
    d->reset();

    std::printf("The back key:\n");
    Back back;
    KeypadDispatcher::getInstance()->addDelegate(&back);
    KeypadDispatcher::getInstance()->dispatchBackClicked();
    KeypadDispatcher::getInstance()->removeAllDelegates();
    return 0;
}
