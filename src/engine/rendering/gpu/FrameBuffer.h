// An off-screen render target: a GL framebuffer object with one colour texture.
//
// A managed object of the rendering context. Its texture registers before it, so after a
// loss of the GL context the texture is made again first and `create` attaches it to a new
// framebuffer object.
//
// Pixels read back are RGBA, four bytes each. `readAllPixels` gives the rows in GL order (the
// bottom row first); `readPixels` and `readPixel` address the target from its top-left
// corner, y growing downwards. A target that is not complete reads as nothing (nullopt or
// false); a caller's buffer too small for the pixels asked for is refused with a failure.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/ManagedObject.h"
#include "engine/rendering/gpu/fwd.h"

namespace tarnwick::engine::rendering {

class FrameBuffer : public ManagedObject {
public:
    // Makes the colour texture from `image` (linear filtering, clamped, no mipmaps, RGBA
    // bytes), registers and creates. Raises what `create` raises. A target made from an image
    // without pixels (Image::sizeOnly) starts cleared to `blank`, also after a context restore,
    // so that one filled with a single colour needs no copy of it in main memory.
    FrameBuffer(RenderingContext& context, std::shared_ptr<Image> image, std::array<float, 4> blank = {0, 0, 0, 0});
    ~FrameBuffer() override;

    // A target of about width × height: each edge limited to the context's largest texture,
    // scaled by its frame-buffer quality (truncated) and, without non-power-of-two textures,
    // rounded up to a power of two (at least 2). A target of that size the context kept from
    // the scene before is taken, blank, instead of a new one (RenderingContext::keepFrameBuffer).
    static std::unique_ptr<FrameBuffer> createMaxSizeAndQuality(RenderingContext& context, int width,
                                                                int height);

    // A new framebuffer object with the texture attached. An incomplete one destroys this
    // frame buffer and raises "Framebuffer not complete" with the cause (": incomplete
    // attachment", ": missing attachment", ": incomplete dimensions", ": unsupported").
    void create() override;
    // Destroys the texture and the framebuffer object and leaves the registry.
    void destroy() override;
    // Makes this the render target with a viewport of its size (nothing when already bound),
    // and the context's bound target.
    void begin();
    // Makes the window the render target again, with the context's viewport.
    void end();

    int get_width() const;
    int get_height() const;

    // The whole target, rows bottom first.
    std::optional<std::vector<std::uint8_t>> readAllPixels();
    bool readAllPixels(std::span<std::uint8_t> buffer);
    // The rectangle whose top-left pixel is (x, y), y counted from the top edge; its rows
    // come bottom first, as GL gives them.
    std::optional<std::vector<std::uint8_t>> readPixels(int x, int y, int width, int height);
    bool readPixels(int x, int y, int width, int height, std::span<std::uint8_t> buffer);
    // The pixel in column x and row y from the top.
    std::optional<std::array<std::uint8_t, 4>> readPixel(int x, int y);
    bool readPixel(int x, int y, std::span<std::uint8_t> buffer);

    unsigned id = 0;                      // the framebuffer object; 0 before create, after destroy
    RenderingContext* context = nullptr;  // null after destroy
    std::unique_ptr<Texture> texture;     // the colour attachment; null after destroy
    // The colour the target holds alone since its last whole clear; none once drawn into
    // (RenderingContext::clearTarget skips a clear that would change nothing).
    std::optional<std::array<float, 4>> holds;
    // What a target of an image without pixels is cleared to as it is made.
    std::array<float, 4> blank{0, 0, 0, 0};
    // Cleared and drawn whole by each pass that draws into it (a clearing camera's target), so
    // that no pixel of it outlives the pass: RenderingContext::leavesOutDraws leaves its draws out.
    bool redrawnEachPass = false;

private:
    // glReadPixels of the GL rectangle into `out` (room checked by the callers); false when
    // the target is not complete.
    bool read(int x, int glRow, int width, int height, std::uint8_t* out);
};

}  // namespace tarnwick::engine::rendering
