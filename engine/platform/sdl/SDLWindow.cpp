#include "platform/sdl/SDLWindow.h"

#include "base/Log.h"
#include "director/Director.h"
#include "input/KeypadDispatcher.h"
#include "input/TouchDispatcher.h"
#include "platform/Image.h"
#include "render/sdl/GLRenderer.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

namespace {
// The one finger the mouse stands for.
constexpr int kMouseTouchId = 0;
// A longer pause (the process was stopped, a breakpoint) is stepped as this much time.
constexpr double kMaxStep = 0.25;
} // namespace

SDLWindow::SDLWindow() = default;

SDLWindow::~SDLWindow() {
    close();
}

bool SDLWindow::hasDisplay(std::string* reason) {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland) && !SDL_getenv("SDL_VIDEODRIVER")) {
        if (reason)
            *reason = "DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason)
            *reason = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing (offscreen, dummy) or that take over the
    // console; a window counts only on a desktop display or on a driver asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver == "x11" || driver == "wayland" || driver == "cocoa" || driver == "windows")
        return true;
    if (asked && driver == asked)
        return true;
    if (reason)
        *reason = driver.empty() ? "no video driver"
                                 : "only the \"" + driver + "\" video driver, which shows nothing";
    return false;
}

bool SDLWindow::open(const Options& options) {
    m_options = options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("WINDOW: no display: %s", SDL_GetError());
        return false;
    }
    m_videoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    m_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                    SDL_WINDOW_HIDDEN);
    if (!m_window) {
        log("WINDOW: cannot open a %dx%d window: %s", options.width, options.height, SDL_GetError());
        close();
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        log("WINDOW: no OpenGL context: %s", SDL_GetError());
        close();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    m_renderer = std::make_unique<GLRenderer>();
    m_renderer->setBorderColor(options.background);
    Director::getInstance()->setRenderer(m_renderer.get());
    updateFrameSize();
    return true;
}

void SDLWindow::close() {
    if (m_renderer) {
        if (Director::getInstance()->getRenderer() == m_renderer.get())
            Director::getInstance()->setRenderer(nullptr);
        m_renderer.reset();
    }
    if (m_context)
        SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    // The video subsystem stays up until the process ends: shutting it down unloads the GL
    // driver, whose own start-up allocations would then show up as leaks without names.
    m_videoStarted = false;
}

Size SDLWindow::getFrameSize() const {
    int w = 0, h = 0;
    if (m_window)
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    return Size(float(w), float(h));
}

void SDLWindow::updateFrameSize() {
    const Size frame = getFrameSize();
    m_renderer->setWindowSize(int(frame.width), int(frame.height));
    Director::getInstance()->setFrameSize(frame);
}

void SDLWindow::setBackgroundHandlers(std::function<void()> toBackground,
                                      std::function<void()> toForeground) {
    m_toBackground = std::move(toBackground);
    m_toForeground = std::move(toForeground);
}

Vec2 SDLWindow::toDesign(int x, int y) const {
    // Mouse positions come in window points; the frame is in drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m_window, &ww, &wh);
    const Size frame = getFrameSize();
    const float px = float(x) * frame.width / float(std::max(1, ww));
    const float py = float(y) * frame.height / float(std::max(1, wh));
    return Director::getInstance()->convertFrameToDesign(Vec2(px, py));
}

void SDLWindow::handle(const SDL_Event& e) {
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    switch (e.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            m_mouseDown = true;
            touches->touchBegan(kMouseTouchId, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_mouseDown && (e.motion.state & SDL_BUTTON_LMASK))
            touches->touchMoved(kMouseTouchId, toDesign(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            touches->touchEnded(kMouseTouchId, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                              e.key.keysym.sym == SDLK_AC_BACK))
            KeypadDispatcher::getInstance()->dispatchBackClicked();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!m_background) {
                m_background = true;
                if (m_mouseDown)
                    touches->touchCancelled(kMouseTouchId, Vec2());
                m_mouseDown = false;
                if (m_toBackground)
                    m_toBackground();
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            if (m_background) {
                m_background = false;
                if (m_toForeground)
                    m_toForeground();
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

int SDLWindow::run() {
    if (!m_window)
        return 1;
    // The window shows once the game is loaded and its first scene is ready to take input.
    SDL_ShowWindow(m_window);
    Director* director = Director::getInstance();
    const double frequency = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    double played = 0; // the time handed to the director so far
    while (!m_quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
        if (m_quit)
            break;
        const uint64_t now = SDL_GetPerformanceCounter();
        const double dt = std::min(kMaxStep, double(now - last) / frequency);
        last = now;
        director->step(float(dt));
        played += dt;
        if (director->isEnded()) {
            director->step(0); // lets the running scene exit
            break;
        }
        // Game time, not the wall clock: a loaded machine draws fewer, capped frames, and
        // the picture still shows the same moment of the game.
        if (!m_options.screenshotPath.empty() && played >= m_options.screenshotAfter) {
            const bool ok = saveScreenshot(m_options.screenshotPath);
            return ok ? 0 : 1;
        }
        SDL_GL_SwapWindow(m_window);
        // Without vertical sync (a virtual display) the loop keeps to the frame interval itself.
        const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
        const double wait = director->getAnimationInterval() - spent;
        if (wait > 0.001)
            SDL_Delay(uint32_t(wait * 1000));
    }
    return 0;
}

bool SDLWindow::capture(int& width, int& height, std::vector<unsigned char>& rgba) {
    return m_renderer && m_renderer->readWindowPixels(width, height, rgba);
}

bool SDLWindow::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (!capture(w, h, rgba) || !Image::writePNG(path, w, h, rgba)) {
        log("WINDOW: cannot save the screenshot \"%s\"", path.c_str());
        return false;
    }
    return true;
}

} // namespace eng
