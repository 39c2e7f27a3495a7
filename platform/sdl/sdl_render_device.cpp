/*
 * Draws the engine's triangles, nine-slice pictures, text and layers with an SDL renderer. Drawing
 * happens between beginFrame and endFrame, in screen coordinates whose origin is the viewport's
 * bottom-left and which are turned over for SDL. Batches of upright quads take quicker copy or
 * fill calls, and the rest goes to SDL_RenderGeometry. With the software renderer, textures can
 * keep their source surface, from which scaled and tinted copies are prepared once and reused. The
 * counter frame_ dates those copies and the text textures, so endFrame can let go of the ones no
 * longer asked for.
 */
#include "platform/sdl/sdl_render_device.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/log.h"

namespace hx {
namespace {

// True when every pixel of the picture has full alpha (or the picture has no alpha at all).
bool isOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w && opaque; ++x) {
            Uint32 px = 0;
            const int bpp = s->format->BytesPerPixel;
            std::memcpy(&px, row + x * bpp, static_cast<std::size_t>(bpp));
            // All alpha bits must be set, so with 8-bit alpha a single pixel of 254 makes the
            // picture count as not opaque and ends both loops.
            opaque = (px & s->format->Amask) == s->format->Amask;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// The renderer's own tint, (channel x tint) / 255, done once on an ARGB8888 picture.
void tintSurface(SDL_Surface* dst, SDL_Color color) {
    // White at full alpha would leave each channel as it is, so the pass over the pixels is saved.
    if (color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255) return;
    SDL_LockSurface(dst);
    for (int y = 0; y < dst->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < dst->w; ++x) {
            const Uint32 v = row[x];
            // Whole-number division rounds down: channel 200 with tint 128 gives 25600 / 255 =
            // 100. Alpha is tinted too, and the colours are not multiplied by it, as SDL's blend
            // modes expect.
            const Uint32 a = (v >> 24) * color.a / 255, r = ((v >> 16) & 0xff) * color.r / 255,
                         g = ((v >> 8) & 0xff) * color.g / 255, b = (v & 0xff) * color.b / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(dst);
}

SDL_Color toColor(Color c) { return {colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)}; }

bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Red goes in the top byte: {255, 128, 0, 255} packs to 0xFF8000FF. unpackRgba gives the same four
// bytes back, so a key can carry the tint.
Uint32 packRgba(SDL_Color c) { return (Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | c.a; }
SDL_Color unpackRgba(Uint32 v) {
    return {static_cast<Uint8>(v >> 24), static_cast<Uint8>(v >> 16 & 0xff), static_cast<Uint8>(v >> 8 & 0xff),
            static_cast<Uint8>(v & 0xff)};
}

// How many quads the batch is when it is made only of quads standing upright on the screen: each quad's
// corners in order around it (triangles 0-1-2 and 0-2-3), its sides along the axes, one colour at every
// corner. 0 when it is anything else.
std::size_t uprightQuads(std::span<const RenderVertex> vertices, std::span<const int> indices) {
    const std::size_t quads = vertices.size() / 4;
    // Two quads need exactly 8 vertices and 12 indices, and the second quad's indices must be 4,
    // 5, 6, 4, 6, 7.
    if (quads == 0 || vertices.size() % 4 != 0 || indices.size() != quads * 6) return 0;
    for (std::size_t q = 0; q < quads; ++q) {
        const int base = static_cast<int>(q * 4);
        const int* idx = indices.data() + q * 6;
        if (idx[0] != base || idx[1] != base + 1 || idx[2] != base + 2 || idx[3] != base || idx[4] != base + 2 ||
            idx[5] != base + 3)
            return 0;
        const RenderVertex* v = vertices.data() + base;
        // Corners 0 and 2 lie opposite each other, and 1 and 3 borrow one coordinate from each.
        // The comparison is exact, so a quad turned even slightly takes the general path.
        if (v[1].position.x != v[2].position.x || v[1].position.y != v[0].position.y ||
            v[3].position.x != v[0].position.x || v[3].position.y != v[2].position.y)
            return 0;
        // The quick paths read the colour of corner 0 alone, which would lose a gradient.
        if (!(v[0].color == v[1].color) || !(v[0].color == v[2].color) || !(v[0].color == v[3].color)) return 0;
    }
    return quads;
}

// The prepared picture kept under `key`, marked as asked for in `frame`.
template <class Map, class Key>
auto& askPrepared(Map& map, const Key& key, std::int64_t frame) {
    // firstAsked is written once and lastAsked at every request: the first decides when a copy is
    // made, the second when it is dropped.
    auto [it, added] = map.try_emplace(key);
    if (added) it->second.firstAsked = frame;
    it->second.lastAsked = frame;
    return it->second;
}

// Lets go of the prepared pictures that `drop(entry)` picks.
template <class Map, class Drop>
void dropPrepared(Map& map, Drop drop) {
    std::erase_if(map, [&](const auto& entry) {
        if (!drop(entry)) return false;
        // An entry may have no texture, because it has been asked for in one frame only or because
        // making it failed.
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_RendererInfo info{};
    // Decides whether addTexture may keep source surfaces, and with that whether prepared copies
    // are used at all. If the query fails, the renderer counts as not software.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    refreshOutput();
}

// The textures belong to renderer_, which this class does not destroy and which must still exist
// here.
SdlRenderDevice::~SdlRenderDevice() {
    for (auto& [key, p] : prepared_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& [key, p] : nineSlices_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& l : layers_)
        if (l.texture) SDL_DestroyTexture(l.texture);
    textures_.forEach([](Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.source) SDL_FreeSurface(t.source);
    });
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

void SdlRenderDevice::refreshOutput() {
    // Starts from the present size, which stays in force if the query fails without writing a new
    // one.
    int w = outputW_, h = outputH_;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    placeViewport(w, h);
}

void SdlRenderDevice::beginFrame(Color background) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Rect vp{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    // The bars beside a letterboxed viewport stay black (nothing to clear when the viewport fills it all).
    if (vp.x != 0 || vp.y != 0 || vp.w != outputW_ || vp.h != outputH_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, colorByte(background.r), colorByte(background.g), colorByte(background.b), 255);
    SDL_RenderFillRect(renderer_, &vp);
    // Keeps later drawing off the bars until endFrame lifts the clip.
    SDL_RenderSetClipRect(renderer_, &vp);
}

void SdlRenderDevice::endFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Prepared pictures not asked for in the last two seconds or so are let go.
    if (frame_ % 60 == 0) {
        // Tested at every 60th frame: a copy last asked for in frame 100 has age 80 at frame 180
        // and stays, and age 140 at frame 240 and goes.
        auto unused = [this](const auto& entry) { return frame_ - entry.second.lastAsked > 120; };
        dropPrepared(prepared_, unused);
        dropPrepared(nineSlices_, unused);
    }
    textures_.dropUnusedText(frame_, [this](TextureId id) { releaseTexture(id); });
}

// The surface stays the caller's, to be freed after the call; the id 0 means that no texture could
// be made.
TextureId SdlRenderDevice::addTexture(SDL_Surface* surface, bool keepSource) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!tex) return 0;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    Texture t{tex, {static_cast<float>(surface->w), static_cast<float>(surface->h)}, isOpaque(surface), nullptr};
    // A duplicate, because the callers free their own surface. Other renderers scale while drawing
    // and need no source.
    if (keepSource && software_) t.source = SDL_DuplicateSurface(surface);
    return textures_.add(t);
}

void SdlRenderDevice::releaseTexture(TextureId id) {
    Texture* t = textures_.find(id);
    if (!t) return;
    if (t->texture) SDL_DestroyTexture(t->texture);
    if (t->source) SDL_FreeSurface(t->source);
    // Copies made from this picture go with it; their keys hold its id. The entry itself is
    // removed last, since `t` points to it.
    dropPrepared(prepared_, [id](const auto& entry) { return entry.first.id == id; });
    dropPrepared(nineSlices_, [id](const auto& entry) { return entry.first[0] == static_cast<int>(id); });
    textures_.remove(id);
}

TextureId SdlRenderDevice::spriteTexture(std::string_view sprite, bool grayscale) {
    // A sprite already known returns here, without a look at the manifest or the file.
    if (const TextureId* known = textures_.knownSprite(sprite, grayscale)) return *known;
    const SpriteInfo* info = ContentManifest::shared().sprite(sprite);
    return textures_.loadSprite(sprite, grayscale, info, [&](const std::string& path, auto& error) -> TextureId {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            error = IMG_GetError();
            return 0;
        }
        // RGBA32 means the bytes lie in the order red, green, blue, alpha on every machine, so the
        // grey conversion can work on plain bytes.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return 0;
        if (grayscale) {
            SDL_LockSurface(rgba);
            grayscaleRgba(static_cast<std::uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch);
            SDL_UnlockSurface(rgba);
        }
        const TextureId id = addTexture(rgba, true);
        SDL_FreeSurface(rgba);
        return id;
    });
}

Vec2 SdlRenderDevice::textureSize(TextureId texture) const { return textures_.size(texture); }

TTF_Font* SdlRenderDevice::fontFor(int pixelHeight) {
    if (fontPath_.empty()) return nullptr;
    // 0 means not measured yet; the probe at 100 points runs once per font.
    if (pointsPerPixel_ == 0.f) {
        // Point sizes are chosen so that a line is as high as asked, whatever the font's own spacing.
        TTF_Font* probe = TTF_OpenFont(fontPath_.c_str(), 100);
        if (!probe) {
            if (!fontMissingLogged_)
                Log::warning(fontPath_ + ": cannot open the font; text is not drawn: " + TTF_GetError());
            fontMissingLogged_ = true;
            // An empty path makes every later call return at the top, so a missing font is tried
            // and logged once.
            fontPath_.clear();
            return nullptr;
        }
        // A font 125 pixels high at 100 points gives 0.8, so a line of 40 pixels is opened at 32
        // points. The lower limit of 1 guards the division.
        pointsPerPixel_ = 100.f / static_cast<float>(std::max(1, TTF_FontHeight(probe)));
        TTF_CloseFont(probe);
    }
    int pt = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelHeight) * pointsPerPixel_)));
    // Fonts are kept by point size, so pixel heights that round to the same size share one. A
    // failed open is not stored and is tried again at the next call.
    if (auto it = fonts_.find(pt); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pt);
    if (f) fonts_[pt] = f;
    return f;
}

TextureId SdlRenderDevice::textTexture(std::string_view text, int pixelHeight, Vec2* size) {
    return textures_.text(text, pixelHeight, frame_, size, [&](const std::string& line) -> TextureId {
        TTF_Font* font = fontFor(pixelHeight);
        if (!font) return 0;
        // Drawn in white, so the vertex colour alone decides the colour and one texture serves
        // every tint.
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return 0;
        const TextureId id = addTexture(s);
        SDL_FreeSurface(s);
        return id;
    });
}

Vec2 SdlRenderDevice::measureText(std::string_view text, int pixelHeight) {
    TTF_Font* font = fontFor(pixelHeight);
    // Without a font or text the width is 0, but the line keeps the height asked for.
    if (!font || text.empty()) return {0.f, static_cast<float>(pixelHeight)};
    int w = 0, h = 0;
    TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderDevice::drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                                    std::span<const int> indices) {
    if (vertices.empty()) return;
    const Texture* picture = textures_.find(texture);
    SDL_Texture* tex = picture ? picture->texture : nullptr;
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // Both quick paths decide before they draw anything, so false means the batch is still whole
    // for the general path. An id that is not found is drawn without a picture.
    if (tex && drawUprightQuads(texture, *picture, mode, vertices, indices)) return;
    if (!tex && fillUprightQuads(mode, vertices, indices)) return;
    if (tex) SDL_SetTextureBlendMode(tex, mode);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    scratch_.resize(vertices.size());
    // SDL counts y from the top: in a viewport at 0 with height 960, screen y 100 becomes 860.
    const float ox = static_cast<float>(viewport_.x), top = static_cast<float>(viewport_.y + viewport_.h);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const RenderVertex& v = vertices[i];
        scratch_[i].position = {ox + v.position.x, top - v.position.y};
        scratch_[i].color = {colorByte(v.color.r), colorByte(v.color.g), colorByte(v.color.b), colorByte(v.color.a)};
        scratch_[i].tex_coord = {v.uv.x, v.uv.y};
    }
    SDL_RenderGeometry(renderer_, tex, scratch_.data(), static_cast<int>(scratch_.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

SDL_FRect SdlRenderDevice::quadOnOutput(const RenderVertex* corners) const {
    // Opposite corners are enough for an upright quad, whichever comes first. With the same
    // viewport, (10, 20) and (110, 70) give x 10, y 890, width 100, height 50.
    const Vec2 a = corners[0].position, b = corners[2].position;
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const float ox = static_cast<float>(viewport_.x), top = static_cast<float>(viewport_.y + viewport_.h);
    return {ox + x0, top - y1, x1 - x0, y1 - y0};
}

SDL_Texture* SdlRenderDevice::preparedTexture(TextureId id, int w, int h, SDL_Color color) {
    if (w <= 0 || h <= 0) return nullptr;
    Prepared& p = askPrepared(prepared_, PreparedKey{id, w, h, packRgba(color)}, frame_);
    // A copy is not made in the frame that first asks for it: asked in frame 10, it is made in
    // frame 11 at the earliest. A size or tint seen in one frame only, as in an animation, thus
    // costs no extra scaling.
    if (p.texture || p.failed || p.firstAsked == frame_) return p.texture;
    p.failed = true;  // unless made below; the picture is then scaled while drawn
    // The id must be in the store and have a source; drawUprightQuads checks both before it calls.
    SDL_Surface* src = textures_.find(id)->source;
    // ARGB8888: the order the software renderer's own fast blending copies work in.
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    // Copies alpha as it is; blending onto the empty surface would change the pixels.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    return keepPrepared(p, dst, SDL_BlitScaled(src, nullptr, dst, nullptr) == 0, color);
}

// Takes over `made` and frees it on every path. When ok is false, the entry keeps the failed mark
// its caller set, so the work is not tried again while the entry lives.
SDL_Texture* SdlRenderDevice::keepPrepared(Prepared& p, SDL_Surface* made, bool ok, SDL_Color tint) {
    if (ok) {
        tintSurface(made, tint);
        p.texture = SDL_CreateTextureFromSurface(renderer_, made);
        p.failed = !p.texture;
    }
    SDL_FreeSurface(made);
    return p.texture;
}

bool SdlRenderDevice::drawUprightQuads(TextureId id, const Texture& texture, SDL_BlendMode mode,
                                       std::span<const RenderVertex> vertices, std::span<const int> indices) {
    const std::size_t quads = uprightQuads(vertices, indices);
    if (quads == 0) return false;
    // Only whole pictures pass. A quad showing a part of its texture, with a uv such as 0.5, goes
    // to the general path.
    auto unit = [](float v) { return v == 0.f || v == 1.f; };
    for (std::size_t q = 0; q < quads; ++q) {
        const RenderVertex* v = vertices.data() + q * 4;
        // Not flat, and the picture's corners at the quad's corners.
        if (v[0].position.x == v[2].position.x || v[0].position.y == v[2].position.y) return false;
        // The uv corners must be laid out like the positions: (0,0), (1,0), (1,1), (0,1) passes,
        // while the quarter turn (0,0), (0,1), (1,1), (1,0) is refused. Mirrored pictures pass and
        // are flipped below.
        if (!unit(v[0].uv.x) || !unit(v[0].uv.y) || !unit(v[2].uv.x) || !unit(v[2].uv.y) || v[0].uv.x == v[2].uv.x ||
            v[0].uv.y == v[2].uv.y || v[1].uv.x != v[2].uv.x || v[1].uv.y != v[0].uv.y || v[3].uv.x != v[0].uv.x ||
            v[3].uv.y != v[2].uv.y)
            return false;
    }
    SDL_Texture* tex = texture.texture;
    // White is assumed here without being set, which is why the tint is put back to white at the
    // end.
    SDL_Color last{255, 255, 255, 255};
    SDL_BlendMode lastMode = mode;
    SDL_SetTextureBlendMode(tex, mode);
    for (std::size_t q = 0; q < quads; ++q) {
        const RenderVertex* v = vertices.data() + q * 4;
        const SDL_Color c = toColor(v[0].color);
        if (!sameColor(c, last)) {
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            last = c;
        }
        // A fully opaque picture drawn at full alpha over anything gives its own pixels: no blending needed.
        const SDL_BlendMode want =
            texture.opaque && c.a == 255 && mode == SDL_BLENDMODE_BLEND ? SDL_BLENDMODE_NONE : mode;
        if (want != lastMode) {
            SDL_SetTextureBlendMode(tex, want);
            lastMode = want;
        }
        const SDL_FRect dst = quadOnOutput(v);
        // Upright: the picture's left edge on the left, its top (uv y 0) at the top (larger screen y).
        int flip = SDL_FLIP_NONE;
        // Mirrored when x and uv x run in opposite directions between corners 0 and 2. The
        // vertical test is the other way round, since uv y grows downwards and screen y upwards.
        if ((v[2].position.x > v[0].position.x) != (v[2].uv.x > v[0].uv.x)) flip |= SDL_FLIP_HORIZONTAL;
        if ((v[2].position.y > v[0].position.y) != (v[2].uv.y < v[0].uv.y)) flip |= SDL_FLIP_VERTICAL;
        // The software renderer draws at whole pixels of the rectangle's truncated size; a picture made at
        // that size once is copied straight instead of being scaled again every frame.
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        // Stays null for a mirrored picture, for one already at its own size and untinted, and
        // until a copy exists; the plain copy is then drawn. A width of 64.7 asks for a copy 64
        // pixels wide.
        SDL_Texture* sized = nullptr;
        if (flip == SDL_FLIP_NONE && texture.source &&
            (w != texture.source->w || h != texture.source->h || !sameColor(c, SDL_Color{255, 255, 255, 255})))
            sized = preparedTexture(id, w, h, c);
        if (sized) {
            // The copy has its own blend mode, while its tint is already in the pixels, so no
            // colour is set on it.
            SDL_SetTextureBlendMode(sized, want);
            const SDL_FRect at{dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
            SDL_RenderCopyF(renderer_, sized, nullptr, &at);
        } else if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, mode);
    return true;
}

bool SdlRenderDevice::fillUprightQuads(SDL_BlendMode mode, std::span<const RenderVertex> vertices,
                                       std::span<const int> indices) {
    const std::size_t quads = uprightQuads(vertices, indices);
    if (quads == 0) return false;
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    for (std::size_t q = 0; q < quads; ++q) {
        const RenderVertex* v = vertices.data() + q * 4;
        const SDL_Color c = toColor(v[0].color);
        // Fully transparent fills would change nothing when blended.
        if (c.a == 0 && mode == SDL_BLENDMODE_BLEND) continue;
        // A flat quad covers no area and is passed over; the others in the batch are still filled.
        if (v[0].position.x == v[2].position.x || v[0].position.y == v[2].position.y) continue;
        const SDL_FRect r = quadOnOutput(v);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &r);
    }
    return true;
}

void SdlRenderDevice::drawNineSlice(TextureId texture, const NineSlice& s, Color color) {
    const Texture* t = textures_.find(texture);
    if (!t || !t->texture) return;
    const float ox = static_cast<float>(viewport_.x), top = static_cast<float>(viewport_.y + viewport_.h);
    const SDL_FRect dst{ox + s.min.x, top - (s.min.y + s.size.y), s.size.x, s.size.y};
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    // Without a source, or with less than one whole pixel in either direction, there is nothing to
    // prepare.
    if (t->source && w > 0 && h > 0) {
        const SDL_Color c = toColor(color);
        auto px = [](float v) { return static_cast<int>(std::lround(v)); };
        // The order of the numbers is fixed: releaseTexture reads the id at 0, and
        // preparedNineSlice reads the size at 1 and 2, the tint at 3, the screen insets at 4 to 7
        // and the picture's at 8 to 11, both as left, top, right, bottom. Insets are rounded to
        // whole pixels, so close values share one copy.
        const NineKey key{static_cast<int>(texture),
                          w,
                          h,
                          static_cast<int>(packRgba(c)),
                          px(s.insets[0]),
                          px(s.insets[1]),
                          px(s.insets[2]),
                          px(s.insets[3]),
                          px(s.pictureInsets[0]),
                          px(s.pictureInsets[1]),
                          px(s.pictureInsets[2]),
                          px(s.pictureInsets[3])};
        if (SDL_Texture* made = preparedNineSlice(texture, key)) {
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            const SDL_FRect at{dst.x, dst.y, static_cast<float>(w), static_cast<float>(h)};
            SDL_RenderCopyF(renderer_, made, nullptr, &at);
            return;
        }
    }
    // Also reached in the first frame a key is asked for, and whenever its copy could not be made.
    RenderDevice::drawNineSlice(texture, s, color);
}

SDL_Texture* SdlRenderDevice::preparedNineSlice(TextureId id, const NineKey& key) {
    Prepared& p = askPrepared(nineSlices_, key, frame_);
    // The same wait as in preparedTexture: nothing is made before a second frame asks for the same
    // key.
    if (p.texture || p.failed || p.firstAsked == frame_) return p.texture;
    p.failed = true;  // unless made below; the picture is then drawn as nine quads
    SDL_Surface* src = textures_.find(id)->source;
    const int w = key[1], h = key[2];
    const int sw = src->w, sh = src->h;
    // Column and row edges, left to right and top to bottom, on the screen and in the picture.
    const int dx[4] = {0, std::clamp(key[4], 0, w), std::clamp(w - key[6], 0, w), w};
    // With h 100 and insets 16 and 20 the edges are 0, 16, 80, 100. If the insets do not fit, as
    // 20 and 20 in h 30, they are 0, 20, 10, 30, and the middle row has height -10.
    const int dy[4] = {0, std::clamp(key[5], 0, h), std::clamp(h - key[7], 0, h), h};
    const int sx[4] = {0, std::clamp(key[8], 0, sw), std::clamp(sw - key[10], 0, sw), sw};
    const int sy[4] = {0, std::clamp(key[9], 0, sh), std::clamp(sh - key[11], 0, sh), sh};
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    bool ok = true;
    for (int j = 0; j < 3 && ok; ++j)
        for (int i = 0; i < 3 && ok; ++i) {
            SDL_Rect from{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_Rect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            // Passes over pieces that are empty or negative, such as a border with inset 0 or a
            // middle squeezed out by its borders.
            if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) continue;
            // One failed piece ends both loops; keepPrepared then frees the half-made surface.
            ok = SDL_BlitScaled(src, &from, dst, &to) == 0;
        }
    // Tinted once, after all pieces are in place. The cast brings back the same 32 bits that the
    // key held as an int.
    return keepPrepared(p, dst, ok, unpackRgba(static_cast<Uint32>(key[3])));
}

LayerId SdlRenderDevice::createLayer() {
    if (!SDL_RenderTargetSupported(renderer_)) return 0;
    layers_.push_back({});
    // Ids are the position plus one, so 0 can stand for no layer. The texture is made later, by
    // the first beginLayer.
    return static_cast<LayerId>(layers_.size());
}

void SdlRenderDevice::beginLayer(LayerId id, const PixelRect* area, Color fill) {
    if (id == 0 || id > layers_.size()) return;
    Layer& l = layers_[id - 1];
    if (!l.texture || l.w != outputW_ || l.h != outputH_) {
        // Made at the output's size, so that drawing into it uses the same coordinates as the screen.
        if (l.texture) SDL_DestroyTexture(l.texture);
        l.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputW_, outputH_);
        l.w = outputW_;
        l.h = outputH_;
        if (!l.texture) return;
        // Drawing the layer later replaces the pixels below it instead of blending with them.
        SDL_SetTextureBlendMode(l.texture, SDL_BLENDMODE_NONE);
        area = nullptr;  // a new layer has no earlier drawing to keep
    }
    if (SDL_SetRenderTarget(renderer_, l.texture) != 0) return;
    SDL_Rect clip{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    if (area) {
        // The area counts from the viewport's bottom: at height 960, y 100 with h 50 has its top
        // edge at 810. Parts outside the viewport are cut off, and an area wholly outside leaves
        // an empty clip and no fill.
        const SDL_Rect want{viewport_.x + area->x, viewport_.y + viewport_.h - (area->y + area->h), area->w, area->h};
        if (!SDL_IntersectRect(&want, &clip, &clip)) clip = {viewport_.x, viewport_.y, 0, 0};
    }
    // Set after the target has been switched, because SDL keeps a clip for each target. Drawing
    // outside the clip stays as it was in the layer.
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, colorByte(fill.r), colorByte(fill.g), colorByte(fill.b), 255);
    if (clip.w > 0 && clip.h > 0) SDL_RenderFillRect(renderer_, &clip);
}

void SdlRenderDevice::endLayer() {
    // Returns to the screen and clips to the viewport again, as beginFrame left it.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Rect vp{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_RenderSetClipRect(renderer_, &vp);
}

bool SdlRenderDevice::layerKept(LayerId id) const {
    if (id == 0 || id > layers_.size()) return false;
    const Layer& l = layers_[id - 1];
    // False after a resize or forgetLayers, so the caller has to draw the layer whole again.
    return l.texture && l.w == outputW_ && l.h == outputH_;
}

void SdlRenderDevice::forgetLayers() {
    for (Layer& l : layers_) {
        if (l.texture) SDL_DestroyTexture(l.texture);
        // The entry stays in the list, so ids already handed out remain valid, and the next
        // beginLayer makes a new texture.
        l = {};
    }
}

void SdlRenderDevice::drawLayer(LayerId id, const PixelRect* area) {
    if (id == 0 || id > layers_.size() || !layers_[id - 1].texture) return;
    const Layer& l = layers_[id - 1];
    // A layer made for another output size is left out instead of being stretched or shifted.
    if (l.w != outputW_ || l.h != outputH_) return;
    SDL_Rect r{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    if (area) {
        const SDL_Rect want{viewport_.x + area->x, viewport_.y + viewport_.h - (area->y + area->h), area->w, area->h};
        if (!SDL_IntersectRect(&want, &r, &r)) return;
    }
    // The same rectangle serves as source and target, as the layer is as large as the output.
    SDL_RenderCopy(renderer_, l.texture, &r, &r);
}

// The caller frees the surface. It covers the whole output, bars included; null means it could not
// be made or read.
SDL_Surface* SdlRenderDevice::readPixels() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, outputW_, outputH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace hx
