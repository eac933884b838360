#include "engine/rendering/text/FontText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

namespace {

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

struct FontTables {
    std::unordered_map<std::string, std::unique_ptr<Font>> byPath;
    std::unordered_map<std::string, Font*> byName;
};
FontTables& fonts() {
    static FontTables tables;
    return tables;
}

// Decodes one UTF-8 sequence at `i` (a malformed byte stands for itself) and moves past it.
unsigned nextFontCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) return ++i, b0;
    unsigned cp = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b >> 6) != 2) return ++i, b0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// Sizes beyond this are no text a screen can show; the font engine's numbers stay in range.
constexpr double kMaxPixelSize = 1024;
// The largest side of a picture, before a GL context has read the GPU's limit and after it
// when the GPU's is larger: no text the game shows comes near it, and a GPU's limit of 16384
// would let a few hundred bytes of text at the largest size make a 1 GB picture.
constexpr int kMaxPictureSide = 4096;

// A format's size as whole pixels from 1 to kMaxPixelSize (12 for a size that is no number).
int pixelSize(double size) {
    if (std::isnan(size)) size = 12;
    return static_cast<int>(std::lround(std::clamp(size, 1.0, kMaxPixelSize)));
}

// The largest side of a picture: the GPU's texture limit once a context has read it, at most
// kMaxPictureSide.
int pictureLimit() {
    return RenderingContext::gpuPropertiesChecked ? std::min(RenderingContext::maxTextureSize, kMaxPictureSide)
                                                  : kMaxPictureSide;
}

}  // namespace

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

Font* Font::load(std::string_view assetPath) {
    FontTables& t = fonts();
    const std::string key(assetPath);
    if (auto it = t.byPath.find(key); it != t.byPath.end()) return it->second.get();
    std::unique_ptr<Font> font(new Font());
    std::optional<std::string> bytes = runtime::assets::readText(assetPath);
    FT_Face face = nullptr;
    if (bytes && library()) {
        font->bytes_ = std::move(*bytes);
        if (FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(font->bytes_.data()),
                               static_cast<FT_Long>(font->bytes_.size()), 0, &face) != 0)
            face = nullptr;
    }
    if (!face) {
        // Named once: every text field asks again, and a missing font folder would otherwise
        // give a line per field.
        TRACE("WARNING: Could not load font: " + key);
        t.byPath.emplace(key, nullptr);
        return nullptr;
    }
    font->face_ = face;
    font->name_ = face->family_name ? face->family_name : key;
    Font* loaded = font.get();
    t.byName.emplace(loaded->name_, loaded);
    t.byPath.emplace(key, std::move(font));
    return loaded;
}

Font* Font::byName(std::string_view familyName) {
    FontTables& t = fonts();
    if (auto it = t.byName.find(std::string(familyName)); it != t.byName.end()) return it->second;
    return load(DEFAULT_PATH);
}

TextField::TextField() = default;
TextField::~TextField() = default;

void TextField::setDefaultTextFormat(const TextFormat& format) {
    format_ = format;
    dirty_ = true;
}

void TextField::setText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void TextField::setBackground(bool on) {
    if (on != background_) dirty_ = true;
    background_ = on;
}

void TextField::setBackgroundColor(int rgb) {
    if (rgb != backgroundColor_) dirty_ = true;
    backgroundColor_ = rgb;
}

double TextField::width() {
    rasterise();
    return image_ ? image_->width() : 0;
}

double TextField::height() {
    rasterise();
    return image_ ? image_->height() : 0;
}

void TextField::rasterise() {
    if (!dirty_) return;
    dirty_ = false;
    textureStale_ = true;
    ++renderCount;
    Font* font = Font::byName(format_.font);
    auto face = font ? static_cast<FT_Face>(font->face()) : nullptr;
    const int pixels = pixelSize(format_.size);
    int ascent = pixels, lineHeight = pixels + pixels / 4;
    if (face) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    }
    // The picture is one texture: what lies beyond the texture limit is cut off.
    const int limit = pictureLimit() - 2 * GUTTER;
    bool cut = false;

    // Two passes over the lines: measure, then draw into the sized picture.
    struct Glyph {
        int x, y;  // top-left in the picture
        int w, h, pitch;
        std::vector<std::uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    int widest = 0, lines = 1, penX = 0;
    if (face) {
        for (std::size_t i = 0; i < text_.size();) {
            const unsigned cp = nextFontCodePoint(text_, i);
            if (cp == '\n') {
                if ((lines + 1) * lineHeight > limit) {
                    cut = true;
                    break;
                }
                widest = std::max(widest, penX);
                penX = 0;
                ++lines;
                continue;
            }
            if (penX >= limit) {  // the rest of the line is past the picture's edge
                cut = true;
                i = std::min(text_.find('\n', i), text_.size());
                continue;
            }
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            Glyph out{GUTTER + penX + g->bitmap_left, GUTTER + (lines - 1) * lineHeight + ascent - g->bitmap_top,
                      static_cast<int>(g->bitmap.width), static_cast<int>(g->bitmap.rows), g->bitmap.pitch, {}};
            out.coverage.assign(g->bitmap.buffer,
                                g->bitmap.buffer + static_cast<std::ptrdiff_t>(std::abs(g->bitmap.pitch)) * out.h);
            glyphs.push_back(std::move(out));
            penX += static_cast<int>(g->advance.x >> 6);
        }
    }
    widest = std::min(std::max(widest, penX), limit);
    const int w = widest + 2 * GUTTER, h = (text_.empty() ? 0 : lines * lineHeight) + 2 * GUTTER;
    if (cut)
        TRACE("WARNING: A text of " + std::to_string(text_.size()) + " bytes was cut to the texture limit of " +
              std::to_string(limit + 2 * GUTTER) + " pixels");

    const std::uint8_t r = (format_.color >> 16) & 0xFF, gr = (format_.color >> 8) & 0xFF, b = format_.color & 0xFF;
    const std::uint8_t br = (backgroundColor_ >> 16) & 0xFF, bg = (backgroundColor_ >> 8) & 0xFF,
                       bb = backgroundColor_ & 0xFF;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
        if (background_) {
            rgba[p] = br, rgba[p + 1] = bg, rgba[p + 2] = bb, rgba[p + 3] = 255;
        } else {
            rgba[p] = r, rgba[p + 1] = gr, rgba[p + 2] = b, rgba[p + 3] = 0;
        }
    }
    for (const Glyph& g : glyphs)
        for (int gy = 0; gy < g.h; ++gy)
            for (int gx = 0; gx < g.w; ++gx) {
                const int px = g.x + gx, py = g.y + gy;
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                const int c = g.coverage[static_cast<std::size_t>(gy * std::abs(g.pitch) + gx)];
                if (c == 0) continue;
                std::uint8_t* d = &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
                if (background_) {  // text over the opaque background
                    d[0] = static_cast<std::uint8_t>((r * c + d[0] * (255 - c)) / 255);
                    d[1] = static_cast<std::uint8_t>((gr * c + d[1] * (255 - c)) / 255);
                    d[2] = static_cast<std::uint8_t>((b * c + d[2] * (255 - c)) / 255);
                } else {
                    d[3] = static_cast<std::uint8_t>(std::max<int>(d[3], c));
                }
            }
    image_ = std::make_shared<Image>(w, h, std::move(rgba));
}

void TextField::render() {
    rasterise();
    if (!batch || !context || !image_) return;
    if (textureStale_ || !texture_ || textureContext_ != context) {
        texture_.reset();
        texture_ = std::make_unique<Texture>(*context, image_, Texture::NEAREST, Texture::NEAREST);
        textureContext_ = context;
        textureStale_ = false;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float halfW = static_cast<float>(viewport[2]) * 0.5f, halfH = static_cast<float>(viewport[3]) * 0.5f;
    // Stage pixels (origin top-left, y down) to the batch's centred, y-up space.
    const float left = static_cast<float>(std::floor(x)) - halfW, top = halfH - static_cast<float>(std::floor(y));
    const auto fw = static_cast<float>(image_->width()), fh = static_cast<float>(image_->height());
    const float corners[8] = {left, top, left, top - fh, left + fw, top - fh, left + fw, top};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const int a = static_cast<int>(std::clamp(alpha, 0.0, 1.0) * 255);
    batch->resize(viewport[2], viewport[3]);
    batch->setViewPositionAndScale({0, 0}, {1, 1});
    batch->begin();
    batch->addSprite(texture_.get(), geom::Mat23(), corners, uvs,
                     static_cast<float>(util::MathUtils::colorToFloat(255, 255, 255, a)));
    batch->end();
}

}  // namespace tarnwick::engine::rendering
