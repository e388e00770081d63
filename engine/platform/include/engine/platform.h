#pragma once
/// The desktop (and phone-shaped) platform: one window with a GL context, the scene and UI
/// renderer that walks the render and UI modules each frame, and keyboard, mouse, touch and
/// controller input fed into the Input module as the touches and axes a phone gives.
///
/// Only our own types appear here; SDL, GL and AL stay inside engine/platform.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace eng {

/// Which context the renderer runs on. The same shaders serve both (a #version prefix swap).
enum class GraphicsApi { GL33Core, GLES30 };

struct PlatformConfig {
    std::string title = "fivedays";
    int width = 1280, height = 720;  // window size in screen points
    GraphicsApi api = GraphicsApi::GL33Core;
    bool hidden = false;  // screenshots, tests, benchmarks
    bool vsync = true;
    bool fullscreen = false;
    /// Draws only the frames a capture is asked for (a screenshot late in a long bot run).
    bool drawOnlyCaptures = false;
};

/// What the last frame cost and drew.
struct RenderStats {
    double buildMs = 0;    // our CPU work: culling, sorting, instance and UI vertex data
    double submitMs = 0;   // GL calls: uploads, state, draws, blits
    double presentMs = 0;  // swap (where the driver finishes the frame)
    int drawCalls = 0;
    int sceneTriangles = 0;  // mesh triangles sent to the GPU (after culling and level of detail)
    int visibleRenderers = 0;
    int culledRenderers = 0;      // out of the view, or in rooms not seen
    int roomCulledRenderers = 0;  // of those: in the view but in rooms not seen
    int visibleRooms = 0;
    int lightsUsed = 0;
    int uiTriangles = 0;
};

/// Pixels read back from a frame, rows from the top, RGBA8.
struct CapturedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return rgba.empty(); }
    /// x from the left, y from the top; clamped into the image.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    /// Writes a PNG; false and a log line when the file cannot be written.
    bool savePng(const std::string& path) const;
};

class Platform : public EngineModule {
public:
    struct Impl;
    explicit Platform(std::unique_ptr<Impl> impl);
    ~Platform() override;

    /// Whether a window can be shown: a display is named, or SDL_VIDEODRIVER picks a driver.
    static bool displayAvailable();
    /// Opens the window and context and adds itself to the engine as a module (after the render
    /// and UI modules, so it draws in phase 8 after they applied this frame's settings). Null
    /// and one log line when no window or context can be made.
    static Platform* open(Engine& engine, const PlatformConfig& config);

    /// Takes the window's pending events and feeds them to Input. Call before Engine::frame.
    /// False once the user asked to close the window.
    bool pollEvents();
    /// Phase 8: draws the cameras' view, particles and canvases, then presents.
    void render() override;

    /// The next render() keeps its pixels (read before presenting); see capture().
    void requestCapture() { m_captureRequested = true; }
    const CapturedImage& capture() const { return m_capture; }
    const RenderStats& stats() const { return m_stats; }

    /// e.g. "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe)".
    std::string contextDescription() const;
    bool isGles() const;
    int drawableWidth() const;
    int drawableHeight() const;
    void setFullscreen(bool on);
    bool fullscreen() const;
    bool mouseCaptured() const;
    /// Mouse-look scale on the mouse's travel (1: a screen width of travel turns as far as a
    /// screen width of swipe on the look pad; the touch kit makes the rates).
    void setLookSensitivity(float s) { m_lookSensitivity = s; }
    /// Whether swaps wait for the display (false: main loop paces itself).
    bool vsyncActive() const;

private:
    std::unique_ptr<Impl> m;
    bool m_captureRequested = false;
    CapturedImage m_capture;
    RenderStats m_stats;
    float m_lookSensitivity = 1;
};

}  // namespace eng
