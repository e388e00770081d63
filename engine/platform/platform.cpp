/*
 * Opens an SDL2 window with an OpenGL context, turns SDL events into engine input and presents
 * each frame. open() builds an Impl step by step and hands it to the engine inside a Platform
 * module; an early return lets ~Impl() undo what was already made. A frame is pollEvents()
 * followed by render(): the first feeds buttons, touches and axes to Input, the second has the
 * scene and then the UI drawn and swaps the buffers. Both rely on the drawable size that
 * updateSize() keeps, and skip or clamp when it is zero. Positions given to the UI and input are
 * drawable pixels with y up, while SDL reports y down.
 */
#include "engine/platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/settings_store.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "gl_util.h"
#include "scene_renderer.h"
#include "ui_renderer.h"

namespace eng {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Milliseconds on a monotonic clock, so a change of the system time cannot make a measured span
// negative.
double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// An offscreen framebuffer with colour and depth renderbuffers. Nothing samples it as a texture:
// its pixels leave by blit or glReadPixels. There is no destructor, so release() has to be called
// while the GL context still exists, as ~Impl() does.
struct RenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    // Zeroing the handles and the size makes a second call do nothing and forces the next ensure()
    // to build everything anew.
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        w = h = 0;
    }
    // Storage is rebuilt only when the size changes, so asking each frame costs nothing while the
    // window stays the same. On that early return nothing is bound; callers bind the framebuffer
    // they want themselves.
    bool ensure(int width, int height) {
        if (fbo && w == width && h == height) return true;
        release();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        w = width;
        h = height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logError("renderer: a ", width, "x", height, " render target is incomplete");
            return false;
        }
        return true;
    }
};

}  // namespace

// All SDL and GL state behind Platform. The engine and module pointers are borrowed; the window,
// context, controller and renderers are owned and end in ~Impl().
struct Platform::Impl {
    Engine* engine = nullptr;
    Input* in = nullptr;  // the modules open() found installed
    UiModule* uiModule = nullptr;
    RenderModule* render = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool vsync = false;
    bool fullscreen = false;
    bool drawOnlyCaptures = false;
    bool windowDepth = false;  // the window's framebuffer has a depth buffer to draw the scene in
    bool quit = false;
    // The drawable size in pixels, which on a high-DPI display can exceed the window size in
    // points. Zero or less means minimised, and render() then draws nothing.
    int drawW = 0, drawH = 0;
    std::unique_ptr<gl::TextureCache> textures;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiRenderer> ui;
    RenderTarget finalTarget, sceneTarget;

    // input
    bool captured = false;
    bool mouseTouch = false;  // the left button is down as touch finger 0
    // Mouse travel gathered over all motion events of one poll; feedAxes() turns the sum into look
    // input and clears it.
    float lookDx = 0, lookDy = 0;
    // The value last sent for each axis, compared in feedAxes() to decide whether an axis needs
    // feeding again.
    float fedH = 0, fedV = 0, fedLookX = 0, fedLookY = 0, fedStickX = 0, fedStickY = 0;
    // Maps SDL's finger ids, which can be any number, to the small ones fed to Input. Numbering
    // starts at 1 because 0 belongs to the mouse acting as a touch.
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
    SDL_GameController* pad = nullptr;
    KeyBindings bindings;
    bool focused = true;
    // It starts as a lone control character, so the first refreshBindings() sees a difference from
    // any ordinary key text and loads the bindings.
    std::string boundText = "\x01";  // the stored key text the bindings were read from

    // GL objects go before their context and the context before its window. The two renderers were
    // given a reference to the texture cache, so the cache is dropped after them. Without a
    // context none of them was ever made, and only the window, the controller and the subsystems
    // are left to close.
    ~Impl() {
        if (context) {
            ui.reset();
            scene.reset();
            textures.reset();
            finalTarget.release();
            sceneTarget.release();
            SDL_GL_DeleteContext(context);
        }
        if (pad) SDL_GameControllerClose(pad);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    Input& input() { return *in; }

    // Called on resize events, after a fullscreen switch and once in open(). While minimised the
    // modules keep their last usable size, but drawW and drawH still take the zero that stops
    // render().
    void updateSize() {
        SDL_GL_GetDrawableSize(window, &drawW, &drawH);
        if (drawW <= 0 || drawH <= 0) return;  // minimised
        render->setScreenSize(drawW, drawH);
        uiModule->setScreenSize({static_cast<float>(drawW), static_cast<float>(drawH)});
    }

    // Window points (y down) → drawable pixels from the bottom-left, y up.
    Vec2 toPixels(int x, int y) const {
        // Half a point is added so the result is the centre of the point, not its corner. With an
        // 800x600 window on a 1600x1200 drawable, point (10, 20) gives x = 10 * 2 + 1 = 21 and y =
        // 1200 - 20.5 * 2 = 1159.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const float sx = static_cast<float>(drawW) / static_cast<float>(std::max(1, ww));
        const float sy = static_cast<float>(drawH) / static_cast<float>(std::max(1, wh));
        return {static_cast<float>(x) * sx + 0.5f * sx,
                static_cast<float>(drawH) - (static_cast<float>(y) + 0.5f) * sy};
    }

    // A refused capture leaves the flag false, so clicks keep going to the UI test. Letting go is
    // recorded even when SDL reports an error. Travel gathered before the switch is thrown away,
    // or the view would jump on the next feedAxes().
    void setCaptured(bool on) {
        if (on == captured) return;
        if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && on) {
            logWarn("platform: mouse capture unavailable: ", SDL_GetError());
            return;
        }
        captured = on;
        lookDx = lookDy = 0;
    }

    void touch(InputEvent::Kind kind, int finger, Vec2 p) { input().feed({kind, finger, "", p.x, p.y}); }
    void button(bool down, const char* name) {
        input().feed({down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, 0, name, 0, 0});
    }

    // The stored keys, read again whenever the stored text changes (the controls page remaps).
    void refreshBindings() {
        const std::string text = engine->settings().getString(KeyBindings::kSettingsKey);
        if (text == boundText) return;
        // Remembered before the check below, so a bad key name is warned about once per change of
        // the text and not on every poll.
        boundText = text;
        bindings.load(engine->settings());
        for (const KeyBinding& b : bindings.all())
            if (SDL_GetKeyFromName(b.key.c_str()) == SDLK_UNKNOWN) {
                logWarn("settings '", KeyBindings::kSettingsKey, "': ", b.control, "'s key '", b.key,
                        "' is no key name; the default is used");
                for (const KeyBinding& d : KeyBindings::defaults())
                    if (d.control == b.control) bindings.remap(d.control, d.key);
            }
    }

    // Focus loss and gain as presses the game's pause button and the sound listen for.
    void focus(bool gained) {
        // Losing focus and being minimised can both arrive for one switch away; only the first of
        // them gets through. The press is released at once, so neither button stays held.
        if (gained == focused) return;
        focused = gained;
        const char* name = gained ? KeyBindings::kFocusGained : KeyBindings::kFocusLost;
        button(true, name);
        button(false, name);
    }

    // A bound key presses its control; every key is also the button "Key:<name>" (the controls
    // page takes a new key from it).
    void key(bool down, SDL_Keycode sym) {
        const char* name = SDL_GetKeyName(sym);
        // SDL gives an empty name for a key it has no name for, and such a key could not be bound
        // or shown.
        if (!name || !*name) return;
        const std::string control = bindings.controlOfKey(name);
        if (!control.empty()) button(down, control.c_str());
        button(down, (std::string("Key:") + name).c_str());
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateSize();
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    setCaptured(false);
                    focus(false);
                }
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus(true);
                break;
            case SDL_APP_WILLENTERBACKGROUND: focus(false); break;
            case SDL_APP_DIDENTERFOREGROUND: focus(true); break;
            case SDL_KEYDOWN:
                // The system repeats a held key; dropping the repeats makes one hold one press.
                if (ev.key.repeat) break;
                if (ev.key.keysym.sym == SDLK_F11) {
                    setFullscreen(!fullscreen);
                    break;
                }
                if (ev.key.keysym.sym == SDLK_ESCAPE) setCaptured(false);  // and on to its control
                key(true, ev.key.keysym.sym);
                break;
            case SDL_KEYUP: key(false, ev.key.keysym.sym); break;
            case SDL_MOUSEBUTTONDOWN: {
                // Mouse events that SDL makes up from touches are ignored here and below, since
                // the finger events already carry them.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                if (captured) {
                    button(true, "Fire");
                    break;
                }
                // A press on the UI is a touch (the phone's tap); anywhere else takes the mouse
                // for looking around.
                const Vec2 p = toPixels(ev.button.x, ev.button.y);
                // mouseTouch remembers that this press began as a touch, so its moves and its
                // release follow as finger 0 even after the pointer has left the UI.
                if (uiModule->hitTest(p)) {
                    touch(InputEvent::Kind::TouchDown, 0, p);
                    mouseTouch = true;
                } else {
                    setCaptured(true);
                }
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                if (mouseTouch) {
                    touch(InputEvent::Kind::TouchUp, 0, toPixels(ev.button.x, ev.button.y));
                    mouseTouch = false;
                } else if (captured) {
                    button(false, "Fire");
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                if (captured) {
                    // Added up, not overwritten, because one poll can deliver many motion events.
                    lookDx += static_cast<float>(ev.motion.xrel);
                    lookDy += static_cast<float>(ev.motion.yrel);
                } else if (mouseTouch) {
                    touch(InputEvent::Kind::TouchMove, 0, toPixels(ev.motion.x, ev.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window from the top left, so y is
                // flipped before scaling: on a 1000 pixel high drawable 0.25 becomes 750.
                const Vec2 p{ev.tfinger.x * static_cast<float>(drawW), (1 - ev.tfinger.y) * static_cast<float>(drawH)};
                auto it = fingers.find(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    if (it != fingers.end()) break;
                    // Numbers are not reused while any finger stays down: with fingers 1 and 2
                    // down, lifting 1 and touching again gives 3. Only when the last one lifts
                    // does counting start over at 1.
                    const int id = nextFinger++;
                    fingers[ev.tfinger.fingerId] = id;
                    touch(InputEvent::Kind::TouchDown, id, p);
                } else if (it != fingers.end()) {
                    // The event goes out before the entry is erased, since it still needs the
                    // number stored there.
                    touch(ev.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp : InputEvent::Kind::TouchMove, it->second,
                          p);
                    if (ev.type == SDL_FINGERUP) fingers.erase(it);
                    if (fingers.empty()) nextFinger = 1;
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (!pad) {
                    // For an added device `which` is a device index, the form
                    // SDL_GameControllerOpen() takes. Only one controller is held at a time, so
                    // further ones are left unopened.
                    pad = SDL_GameControllerOpen(ev.cdevice.which);
                    if (pad) logInfo("platform: controller '", SDL_GameControllerName(pad), "' connected");
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // For a removed device `which` is an instance id, not an index, hence the
                // comparison with the open pad's own id. Losing some other controller changes
                // nothing.
                if (pad && ev.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))) {
                    SDL_GameControllerClose(pad);
                    pad = nullptr;
                    // Another connected controller takes over at once.
                    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
                        if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
                    if (pad) logInfo("platform: controller '", SDL_GameControllerName(pad), "' connected");
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const char* name = SDL_GameControllerGetStringForButton(
                        static_cast<SDL_GameControllerButton>(ev.cbutton.button))) {
                    // Unlike a keyboard key, a pad button reaches Input only through the control
                    // it is bound to.
                    const std::string control = bindings.controlOfPad(name);
                    if (!control.empty()) button(ev.type == SDL_CONTROLLERBUTTONDOWN, control.c_str());
                }
                break;
            default: break;
        }
    }

    // Scales an axis to -1..1 with a dead zone of 0.2, so a worn or resting stick reads as exactly
    // 0. A raw 5000 is 0.15 and becomes 0; 16384 gives 0.5. The clamp is for -32768, which would
    // come out just below -1.
    float stick(SDL_GameControllerAxis axis) const {
        if (!pad) return 0;
        const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
        return std::abs(v) < 0.2f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    }

    // Runs once per poll, after the events, so it sees the final key state and the whole mouse
    // travel. Keys win over the stick on each axis by themselves; opposite keys held together
    // cancel to 0, and the stick then counts.
    void feedAxes(float sensitivity) {
        Input& in = input();
        const Uint8* k = SDL_GetKeyboardState(nullptr);
        float h = static_cast<float>(k[SDL_SCANCODE_D] - k[SDL_SCANCODE_A]);
        float v =
            static_cast<float>((k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) - (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]));
        if (h == 0) h = stick(SDL_CONTROLLER_AXIS_LEFTX);
        // SDL's stick y grows downwards while forward is positive here, so it is negated.
        if (v == 0) v = -stick(SDL_CONTROLLER_AXIS_LEFTY);
        // Fed only on change, so on-screen sticks writing the same axes are left alone.
        if (h != fedH) in.feedAxis("Horizontal", fedH = h);
        if (v != fedV) in.feedAxis("Vertical", fedV = v);
        // Look as distances (mouse travel in screen widths) and stick deflection; the touch
        // kit turns them into the look rates. Fed while moving and once more with 0.
        const float width = static_cast<float>(std::max(1, drawW));
        // The travel is a distance for this poll, not a held position: 192 units on a 1920 wide
        // drawable at sensitivity 1 feed 0.1. It is therefore sent again even when equal to the
        // last value, whereas the stick axes below are sent only on change.
        const float mx = captured ? lookDx / width * sensitivity : 0, my = captured ? -lookDy / width * sensitivity : 0;
        // The left and right arrows turn as the right stick does (a keyboard alone can look).
        float sx = static_cast<float>(k[SDL_SCANCODE_RIGHT] - k[SDL_SCANCODE_LEFT]);
        if (sx == 0) sx = stick(SDL_CONTROLLER_AXIS_RIGHTX);
        const float sy = -stick(SDL_CONTROLLER_AXIS_RIGHTY);
        lookDx = lookDy = 0;
        if (mx != 0 || fedLookX != 0) in.feedAxis("Look Mouse X", fedLookX = mx);
        if (my != 0 || fedLookY != 0) in.feedAxis("Look Mouse Y", fedLookY = my);
        if (sx != fedStickX) in.feedAxis("Look Stick X", fedStickX = sx);
        if (sy != fedStickY) in.feedAxis("Look Stick Y", fedStickY = sy);
    }

    // The flag follows only a switch that worked. The size is read again at once so that the next
    // frame does not wait for the resize event.
    void setFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            logWarn("platform: fullscreen switch failed: ", SDL_GetError());
            return;
        }
        fullscreen = on;
        updateSize();
    }
};

Platform::Platform(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
Platform::~Platform() = default;

// Looks only at the environment: one of these variables being non-empty is enough, and no display
// is actually opened.
bool Platform::displayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* s = std::getenv(v);
        if (s && *s) return true;
    }
    return false;
}

// The order matters: hints before video starts, GL attributes before the window, the window before
// the context, and the renderers once the context is current. Each failure is logged and returns
// null. On success the state moves into the module added to the engine, and the caller gets a
// plain pointer to it.
Platform* Platform::open(Engine& engine, const PlatformConfig& cfg) {
    if (!engine.module<Input>() || !engine.module<UiModule>() || !engine.module<RenderModule>()) {
        logError("platform: the engine has no Input, UI or render module; install the simulation modules first");
        return nullptr;
    }
    // These two hints stop SDL from copying touches into mouse events and the mouse into touches,
    // so one action does not arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("platform: no video: ", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->engine = &engine;
    impl->in = engine.module<Input>();
    impl->uiModule = engine.module<UiModule>();
    impl->render = engine.module<RenderModule>();
    // A missing controller subsystem is only logged; keyboard, mouse and touch work without it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) logInfo("platform: no controller support: ", SDL_GetError());
    impl->gles = cfg.api == GraphicsApi::GLES30;
    // Attributes are global to SDL and outlive a window, so leftovers from an earlier one are
    // cleared first.
    SDL_GL_ResetAttributes();
    if (impl->gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene draws straight into the window
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= cfg.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->fullscreen = cfg.fullscreen;
    impl->drawOnlyCaptures = cfg.drawOnlyCaptures;
    impl->window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, cfg.width), std::max(1, cfg.height), flags);
    if (!impl->window) {
        logError("platform: cannot open a window: ", SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        logError("platform: cannot make an ", impl->gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                 " context: ", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // An interval of -1 asks for adaptive sync, which lets a late frame through at once; where
    // that is refused plain sync is tried. The vsync flag is true only if one of the two was
    // accepted.
    if (cfg.vsync)
        impl->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);

    // The depth buffer asked for is a wish: a window without one gets its frames through a target.
    GLint depthBits = 0;
    // Framebuffer 0 is the window itself. The bit count starts at 0, so a query that writes
    // nothing counts as no depth buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    impl->windowDepth = depthBits >= 16;

    impl->textures = std::make_unique<gl::TextureCache>(engine.config().contentRoot);
    impl->scene = std::make_unique<SceneRenderer>(impl->gles, *impl->textures);
    impl->ui = std::make_unique<UiRenderer>(impl->gles, *impl->textures);
    if (!impl->scene->ok() || !impl->ui->ok()) {
        logError("platform: the renderer's shaders did not build on this context");
        return nullptr;
    }
    impl->updateSize();
    Platform& p = engine.addModule<Platform>(std::move(impl));
    logInfo("platform: ", p.contextDescription(), ", ", p.drawableWidth(), "x", p.drawableHeight(),
            p.vsyncActive() ? ", v-sync" : "");
    return &p;
}

// Bindings are refreshed first so that this poll's keys already use a changed mapping. Once a quit
// event has come, this returns false on every later call too.
bool Platform::pollEvents() {
    m->refreshBindings();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) m->handle(ev);
    m->feedAxes(m_lookSensitivity);
    return !m->quit;
}

// The timer is stopped before each renderer draws and restarted after it, because the scene
// renderer adds its own time to the same stats. A capture asked for while minimised stays pending
// until a frame can be drawn.
void Platform::render() {
    m_stats = RenderStats{};
    if (m->drawOnlyCaptures && !m_captureRequested) return;
    const int w = m->drawW, h = m->drawH;
    if (w <= 0 || h <= 0) return;
    Engine& e = *m->engine;
    const float scale = m->render->appliedQuality().resolutionScale;
    auto t0 = SteadyClock::now();
    // The frame goes straight into the window's back buffer; only a capture draws into a target
    // of our own, read back and then copied to the window (a hidden window's pixels need not be
    // kept). A window without a depth buffer always takes the target.
    const bool viaTarget = m_captureRequested || !m->windowDepth;
    if (viaTarget && !m->finalTarget.ensure(w, h)) return;
    const GLuint frame = viaTarget ? m->finalTarget.fbo : 0;
    if (std::abs(scale - 1) > 1e-3f) {
        // At 1920 wide and a scale of 0.75 the scene is drawn 1440 wide and then stretched. The UI
        // is drawn afterwards at full size, so its text stays sharp. max() keeps a tiny scale from
        // giving a size of 0.
        const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
        const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
        if (!m->sceneTarget.ensure(sw, sh)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, m->sceneTarget.fbo);
        m_stats.submitMs += msSince(t0);
        m->scene->draw(e, sw, sh, m_stats);
        t0 = SteadyClock::now();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->sceneTarget.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
        // At full scale the smaller target is not needed, and its memory is given back.
        m->sceneTarget.release();
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        m_stats.submitMs += msSince(t0);
        m->scene->draw(e, w, h, m_stats);
        t0 = SteadyClock::now();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    m_stats.submitMs += msSince(t0);
    m->ui->draw(e, w, h, m_stats);

    t0 = SteadyClock::now();
    if (m_captureRequested) {
        m_captureRequested = false;
        m_capture.width = w;
        m_capture.height = h;
        // Read from our own target before the swap, with tightly packed rows of w * 4 bytes.
        std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->finalTarget.fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        m_capture.rgba.resize(raw.size());
        const size_t row = static_cast<size_t>(w) * 4;
        // GL returns the bottom row first, while the capture has its top row first: with h = 3,
        // row 0 is copied from raw row 2.
        for (int y = 0; y < h; ++y)
            std::copy_n(raw.data() + static_cast<size_t>(h - 1 - y) * row, row,
                        m_capture.rgba.data() + static_cast<size_t>(y) * row);
        // Blending leaves arbitrary alpha in the target, so each pixel is made opaque.
        for (size_t i = 3; i < m_capture.rgba.size(); i += 4) m_capture.rgba[i] = 255;
    }
    if (viaTarget) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->finalTarget.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_stats.submitMs += msSince(t0);
    t0 = SteadyClock::now();
    // Timed apart from the rest, since with v-sync on the swap may wait for the display.
    SDL_GL_SwapWindow(m->window);
    m_stats.presentMs = msSince(t0);
}

std::string Platform::contextDescription() const {
    const auto* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string s = ver ? ver : "unknown GL";
    // An ES version string already begins with "OpenGL ES"; a desktop one starts with the bare
    // number. Either string can be null when GL cannot answer, which the fallbacks cover.
    if (!m->gles) s = "OpenGL " + s;
    return s + " (" + (ren ? ren : "unknown renderer") + ")";
}

bool Platform::isGles() const { return m->gles; }
int Platform::drawableWidth() const { return m->drawW; }
int Platform::drawableHeight() const { return m->drawH; }
void Platform::setFullscreen(bool on) { m->setFullscreen(on); }
bool Platform::fullscreen() const { return m->fullscreen; }
bool Platform::mouseCaptured() const { return m->captured; }
bool Platform::vsyncActive() const { return m->vsync; }

}  // namespace eng
