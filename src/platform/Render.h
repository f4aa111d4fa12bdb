#pragma once
// Drawing: sprites, the line renderer, materials, the orthographic main camera,
// visibility reports and the renderer system (SDL2 in platform/sdl).
#include "platform/Engine.h"
#include "platform/Scene.h"

#include <memory>
#include <string>
#include <vector>

struct Sprite {
    std::string path;          // resource path it was loaded from
    float pixelsPerUnit = 100; // world size = pixel size / pixelsPerUnit
    int width = 0, height = 0; // natural size in pixels
    bool missing = false;      // stands in for a picture that could not be loaded
    struct Data;
    std::shared_ptr<Data> data; // backend picture; may be rasterized lazily
};
using SpriteRef = std::shared_ptr<Sprite>;

// "Sprites/BackGround/BG-white" -> .svg or .png under an assets root; cached.
// Missing or unreadable: error line and null (drawn as a visible placeholder).
SpriteRef LoadSprite(const std::string& path);
// A stand-in for a picture that failed to load: renderers draw it as a magenta box.
SpriteRef MissingSprite(const std::string& path);
// LoadSprite, or the stand-in when the picture is missing (what template data gets).
SpriteRef LoadSpriteOrPlaceholder(const std::string& path);
void ClearSpriteCache();

struct Material {
    std::string path;
    Color color{};
};
using MaterialRef = std::shared_ptr<Material>;
// "OldLine" -> Materials/OldLine.json ({"color": [r,g,b,a]}). Missing: error line, null.
MaterialRef LoadMaterial(const std::string& path);

// Sorting layers, back to front: "BackGround", "Default", "Machine", "Emoj", "Arrow",
// "Block", "LineLayer", "Effect", "Front". Unknown names sort as "Default".
int SortingLayerIndex(const std::string& name);

class Renderer2D : public Component {
  public:
    Renderer2D();
    ~Renderer2D() override;
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;
    // Every renderer that exists, in the order they were made (the visibility pass and
    // the draw list walk these, not the scene).
    static const std::vector<Renderer2D*>& All();
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnEnable() override;
    void OnDisable() override;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool isVisible = false; // seen by the camera in the last visibility pass
    // World-space bounds for visibility.
    virtual Rect Bounds() const = 0;
};

// Runs the became-invisible reports of one visibility pass against a view rectangle
// (the RenderSystem calls it with the main camera's view; tests may call it directly).
void RunVisibilityPass(const Rect& view);

class SpriteRenderer : public Renderer2D {
  public:
    const char* TypeName() const override { return "SpriteRenderer"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    Rect Bounds() const override;
    SpriteRef sprite;
    Color color{};
    bool flipX = false, flipY = false;
    Vec2 size{};            // world size; zero means the sprite's natural size
    Vec2 WorldSize() const; // before the object's scale
};

class LineRenderer : public Renderer2D {
  public:
    const char* TypeName() const override { return "LineRenderer"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    Rect Bounds() const override;

    int PositionCount() const { return int(points.size()); }
    void SetPositionCount(int n); // keeps existing points, new ones at the origin
    void SetPosition(int i, Vec3 p);
    Vec3 GetPosition(int i) const;
    void SetPositions(const std::vector<Vec3>& pts);
    const std::vector<Vec3>& Positions() const { return points; }
    uint64_t Version() const { return version; } // bumps when the points change

    float startWidth = 0.05f, endWidth = 0.05f;
    MaterialRef material;
    Color color{}; // used when there is no material
    bool useWorldSpace = true;
    Color DrawColor() const { return material ? material->color : color; }

  private:
    std::vector<Vec3> points;
    uint64_t version = 0;
};

class Camera : public Component {
  public:
    const char* TypeName() const override { return "Camera"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnAwake() override;
    void OnDestroyed() override;
    static Camera* Main();

    float orthographicSize = 5; // half the visible world height
    Color backgroundColor{1, 1, 1, 1};
    // Screen pixels (y up from the bottom) <-> world; z of the screen point is the depth.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Rect ViewRect() const;       // world rectangle the camera sees
    float PixelsPerUnit() const; // screen pixels per world unit
};

// Where a window's composed frame goes instead of the window's own surface: the
// browser's canvas, whose drawing buffer holds the device's pixels (SDL's window
// surface there has the page's CSS size and fills a third of it on a phone).
class FrameOutput {
  public:
    struct Part {
        int x, y, w, h;
    };
    virtual ~FrameOutput() = default;
    // Its size in pixels.
    virtual void Size(int& w, int& h) = 0;
    // Copies the `parts` of an ARGB8888 frame of w x h pixels into `box` (its own
    // pixels; scaled when the box is not the frame's size); `whole` also paints the
    // rest in `rgb` (0xRRGGBB), the bars around the box.
    virtual void Present(const void* argb, int w, int h, const std::vector<Part>& parts, Part box, bool whole,
                         uint32_t rgb) = 0;
};

// The renderer system: visibility reports (step 6) and drawing (step 7).
// Headless uses SDL's software renderer with no window.
class RenderSystem : public EngineSystem {
  public:
    struct Options {
        int width = 1920, height = 1080; // logical screen size in pixels
        bool headless = true;
        bool fullscreen = false;
        std::string title = "Twinkiss";
        bool vsync = true; // windowed only
        // Headless: frames are composed only when captured (a screenshot, the sharing
        // picture); running frames then costs no drawing. Visibility still runs.
        bool drawOnDemand = false;
        FrameOutput* frameOutput = nullptr; // a composed window's frame goes there (null: the window)
        // A size a picture has no raster of is made on a worker thread while its nearest
        // raster stands in: always in a window, headless only when asked (tests).
        bool backgroundRasters = false;
    };
    explicit RenderSystem(const Options& options);
    ~RenderSystem() override;
    static RenderSystem* Current();
    bool Ok() const;

    void BeginFrame() override; // interface touch routing
    void Visibility() override;
    void Render() override;
    // Draws the frame even if nothing changed (used by screenshots).
    void ForceRedraw();
    bool DrewLastFrame() const;
    int FramesDrawn() const;
    // Share of the screen the last drawn frame painted again (1 = all of it; headless
    // frames redraw only what changed).
    double LastRedrawShare() const;
    // Pictures rasterized from vector art so far, by every renderer (tests, benchmarks).
    static int PicturesRasterized();

    // The frame as drawn: 24-bit RGB, rows top to bottom.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
    };
    Picture Capture();
    // What the screen shows now, kept to be drawn when it is wanted (the share picture
    // of a round's start): where frames are composed (headless, a window without a GPU)
    // it is kept as the draw list and drawn only when developed, costing neither time
    // nor a picture's memory until then; a GPU frame is kept as captured. Null when
    // there is no renderer.
    struct Held;
    std::shared_ptr<const Held> Hold();
    // The held frame as a capture at that moment would have shown it.
    Picture Develop(const Held& held);

    // Desktop window: SDL events -> Input (mouse as one finger), quit and resize.
    // Returns false when the player closed the window.
    bool PumpEvents();
    // Blocks up to timeoutMs for an event (idle frames don't spin the CPU).
    void WaitForEvent(int timeoutMs);
    // After a drawn frame in a window: waits out the rest of the screen's refresh interval.
    void PaceDrawnFrames();
    void ToggleFullscreen();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// PNG encoding and writing a file (into the data folder for relative names).
// A failed write is an error line, or the reason in `error` when one is given.
std::vector<uint8_t> EncodePng(const RenderSystem::Picture& picture);
// True when the picture has a size and exactly its pixels; else an error line for EncodePng.
bool PictureIsWhole(const RenderSystem::Picture& picture);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
