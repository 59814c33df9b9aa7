// The receiver of the back key: one current BackButtonListener (not owned), none at first.
//
// Listeners stack up: a screen that becomes current puts the one before it aside, and when
// the current listener leaves (removeListener, called by a listener that leaves the stage
// or is destroyed) the most recent listener put aside that is still there becomes current
// again. So the exit confirmation closing hands the key back to the world map, and a
// listener that is gone is never called.
//
// The handler is also the engine's keypad delegate: registered with the keypad dispatcher,
// the platform's back key (Android back, Escape on the desktop) reaches BackButtonPressed.
#pragma once

#include "input/TouchDelegate.h"

#include <vector>

class BackButtonListener;

class BackButtonHandler : public eng::KeypadDelegate {
  public:
    static BackButtonHandler m_instance;
    static BackButtonHandler& getInstance() { return m_instance; }

    // Forgets every listener.
    void init();
    // Makes the listener current; the one current before is put aside.
    void setCurrentListener(BackButtonListener* listener);
    BackButtonListener* getCurrentListener() const { return m_current; }
    // Takes the listener out wherever it is; when it was current, the most recent listener
    // put aside becomes current (none when there is none).
    void removeListener(BackButtonListener* listener);

    // Calls the current listener's onBackButtonPressedCallback, if there is one.
    void BackButtonPressed();
    void keyBackClicked() override { BackButtonPressed(); }

    // Registers with the engine's keypad dispatcher (once; again after a dispatcher reset).
    void connectToKeypad();

  private:
    BackButtonListener* m_current = nullptr;
    std::vector<BackButtonListener*> m_earlier; // put aside, oldest first
};
