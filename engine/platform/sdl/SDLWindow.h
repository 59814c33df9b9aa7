// The desktop window and its frame loop: an SDL2 window with an OpenGL context drawn by the
// GL renderer, the mouse as one finger of the touch dispatch (button down, drag, up),
// Escape and Backspace as the back key, resizing (the director letter-boxes the design area
// into the new frame), minimising as going to the background, and the real elapsed time
// stepped into the director each frame.
//
// open() fails (false, one log line) when there is no display; hasDisplay() asks first.
// The window stays hidden until run() starts, so it appears when the game is ready.
#pragma once

#include "base/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace eng {

class GLRenderer;

class SDLWindow {
  public:
    struct Options {
        std::string title = "Zelvo Story";
        int width = 480;
        int height = 720;
        // When set, the window's picture is saved as a PNG once the game has run this long
        // (the time handed to the director, each frame's step capped), and the loop ends.
        std::string screenshotPath;
        double screenshotAfter = 0;
        // What shows where the scene draws nothing, and in the letter-box borders.
        Color4F background{0, 0, 0, 1};
    };

    SDLWindow();
    ~SDLWindow();
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    // Whether a display can be opened (SDL's video subsystem starts).
    static bool hasDisplay(std::string* reason = nullptr);

    // Opens the window and the GL context, installs the renderer in the director and sets
    // the director's frame size. Call before choosing the design resolution.
    bool open(const Options& options);
    // Runs until the window closes, the director ends or the screenshot was taken. Returns
    // the process status: 0, or 1 when the screenshot could not be written.
    int run();

    // Called when the application goes to the background and comes back.
    void setBackgroundHandlers(std::function<void()> toBackground, std::function<void()> toForeground);

    // The window's picture as RGBA8 rows top first (what the last frame drew).
    bool capture(int& width, int& height, std::vector<unsigned char>& rgba);
    bool saveScreenshot(const std::string& path);

    // Drawable size in pixels.
    Size getFrameSize() const;

  private:
    void handle(const SDL_Event& event);
    void updateFrameSize();
    Vec2 toDesign(int x, int y) const;
    void close();

    Options m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<GLRenderer> m_renderer;
    std::function<void()> m_toBackground, m_toForeground;
    bool m_mouseDown = false;
    bool m_quit = false;
    bool m_background = false;
    bool m_videoStarted = false;
};

} // namespace eng
