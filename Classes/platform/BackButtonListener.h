// A screen that reacts to the back key. The screen makes itself the current listener of
// BackButtonHandler when it is shown; a listener that goes away (leaves the stage or is
// destroyed) takes itself out of the handler, so the handler never calls a dead listener.
#pragma once

class BackButtonListener {
  public:
    virtual ~BackButtonListener();
    virtual void onBackButtonPressedCallback() {}
};
