// Text in a vector font, drawn over the GL view: the text field, its format and the fonts.
//
// A `TextField` is a display object (it lives in a display container, drawn after the GL
// scene). It rasterises its text with FreeType into an image — text colour over the optional
// background, sized to the text (auto-size) — and draws that image as one textured quad with
// its top-left corner at (`x`, `y`) in stage pixels. The picture is made again only when the
// text or the format changed; a frame of unchanged fields only draws quads.
//
// Fonts are read from assets (TrueType files) and known by their family name once loaded; a
// format naming no loaded family uses the game's own copy of DejaVu Sans
// ("assets/fonts/DejaVuSans.ttf"). A font file that cannot be read is traced and the default
// font is used. Main thread only.
//
// Bounds: a size is drawn as whole pixels from 1 to 1024, and the picture is cut at the GPU's
// texture limit or at 4096 pixels, whichever is smaller (the lines and the part of a line
// beyond it are left out, traced once per picture), so no text makes a picture no texture can
// hold, nor one of more than 64 MB.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/fwd.h"
#include "platform/Stage.h"

namespace tarnwick::engine::rendering {

// The settings a text field is drawn with; unset ones keep their defaults.
struct TextFormat {
    std::string font;  // family name; empty for the default font
    double size = 12;  // pixels per em
    int color = 0;     // 0xRRGGBB
};

// One loaded FreeType face.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // The font of an asset path, loaded once and kept by path and by family name; null (traced
    // "WARNING: Could not load font: " and the path) when it cannot be read.
    static Font* load(std::string_view assetPath);
    // The loaded font of that family name, else the default font (null only when even that
    // cannot be loaded).
    static Font* byName(std::string_view familyName);
    static constexpr std::string_view DEFAULT_PATH = "assets/fonts/DejaVuSans.ttf";

    const std::string& name() const { return name_; }
    void* face() const { return face_; }  // FT_Face

private:
    Font() = default;
    std::string bytes_;  // FreeType reads the face from this memory
    void* face_ = nullptr;
    std::string name_;
};

enum class TextFieldAutoSize { NONE, LEFT, CENTER, RIGHT };

class TextField : public platform::DisplayObject {
public:
    static constexpr int GUTTER = 2;  // pixels around the text

    TextField();
    ~TextField() override;

    void setDefaultTextFormat(const TextFormat& format);
    const TextFormat& defaultTextFormat() const { return format_; }
    void setText(std::string_view text);
    const std::string& text() const { return text_; }
    void setBackground(bool on);
    void setBackgroundColor(int rgb);
    // The auto-sized field's size: the text's extent plus the gutter on each side.
    double width();
    double height();

    // Where and how the field is drawn, and the quads' batch (none: the field is not drawn).
    double x = 0;
    double y = 0;
    double alpha = 1;
    bool selectable = true;
    TextFieldAutoSize autoSize = TextFieldAutoSize::NONE;
    SpriteBatch* batch = nullptr;
    RenderingContext* context = nullptr;

    void render() override;
    // Rasterises now when the text or the format changed since the last picture.
    void rasterise();
    // Pictures made so far (re-rendering is what a frame of unchanged text must not do).
    int renderCount = 0;
    const Image* picture() const { return image_.get(); }

private:
    std::string text_;
    TextFormat format_;
    bool background_ = false;
    int backgroundColor_ = 0xFFFFFF;
    bool dirty_ = true;
    std::shared_ptr<Image> image_;
    std::unique_ptr<Texture> texture_;
    RenderingContext* textureContext_ = nullptr;
    bool textureStale_ = true;
};

}  // namespace tarnwick::engine::rendering
