#include "platform/sdl/sdl_render_device.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/log.h"

namespace hx {
namespace {

Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A grey copy of an RGBA picture (luminance, alpha kept), for the disabled look of a material.
void makeGray(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            auto l = static_cast<Uint8>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
            row[x] = SDL_MapRGBA(s->format, l, l, l, a);
        }
    }
    SDL_UnlockSurface(s);
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    if (!TTF_WasInit()) TTF_Init();
    refreshOutput();
}

SdlRenderDevice::~SdlRenderDevice() {
    for (auto& t : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

void SdlRenderDevice::refreshOutput() {
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    viewport_ = letterbox(outputW_, outputH_);
}

void SdlRenderDevice::beginFrame(Color background) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect vp{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_SetRenderDrawColor(renderer_, toByte(background.r), toByte(background.g), toByte(background.b), 255);
    SDL_RenderFillRect(renderer_, &vp);
    SDL_RenderSetClipRect(renderer_, &vp);
}

void SdlRenderDevice::endFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Text pictures not drawn for a few seconds are let go (countdowns make a new one every second).
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 180) {
            releaseTexture(it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

TextureId SdlRenderDevice::addTexture(SDL_Surface* surface) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!tex) return 0;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    Texture t{tex, {static_cast<float>(surface->w), static_cast<float>(surface->h)}};
    if (!freeIds_.empty()) {
        TextureId id = freeIds_.back();
        freeIds_.pop_back();
        textures_[id - 1] = t;
        return id;
    }
    textures_.push_back(t);
    return static_cast<TextureId>(textures_.size());
}

void SdlRenderDevice::releaseTexture(TextureId id) {
    if (id == 0 || id > textures_.size()) return;
    if (textures_[id - 1].texture) SDL_DestroyTexture(textures_[id - 1].texture);
    textures_[id - 1] = {};
    freeIds_.push_back(id);
}

TextureId SdlRenderDevice::spriteTexture(std::string_view sprite, bool grayscale) {
    std::string key(sprite);
    key += grayscale ? "\x01g" : "\x01c";
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    TextureId id = 0;
    const SpriteInfo* info = ContentManifest::shared().sprite(sprite);
    if (info && !info->file.empty()) {
        std::string path = contentPath(info->file);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            Log::warning(path + ": cannot load picture \"" + std::string(sprite) + "\": " + IMG_GetError());
        } else {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            if (rgba) {
                if (grayscale) makeGray(rgba);
                id = addTexture(rgba);
                SDL_FreeSurface(rgba);
            }
        }
    }
    sprites_[key] = id;
    return id;
}

Vec2 SdlRenderDevice::textureSize(TextureId texture) const {
    if (texture == 0 || texture > textures_.size()) return {};
    return textures_[texture - 1].size;
}

TTF_Font* SdlRenderDevice::fontFor(int pixelHeight) {
    if (fontPath_.empty()) return nullptr;
    if (pointsPerPixel_ == 0.f) {
        // Point sizes are chosen so that a line is as high as asked, whatever the font's own spacing.
        TTF_Font* probe = TTF_OpenFont(fontPath_.c_str(), 100);
        if (!probe) {
            if (!fontMissingLogged_) Log::warning(fontPath_ + ": cannot open the font; text is not drawn: " + TTF_GetError());
            fontMissingLogged_ = true;
            fontPath_.clear();
            return nullptr;
        }
        pointsPerPixel_ = 100.f / static_cast<float>(std::max(1, TTF_FontHeight(probe)));
        TTF_CloseFont(probe);
    }
    int pt = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelHeight) * pointsPerPixel_)));
    if (auto it = fonts_.find(pt); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pt);
    if (f) fonts_[pt] = f;
    return f;
}

TextureId SdlRenderDevice::textTexture(std::string_view text, int pixelHeight, Vec2* size) {
    if (size) *size = {};
    if (text.empty()) return 0;
    auto key = std::make_pair(std::string(text), pixelHeight);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* font = fontFor(pixelHeight);
        if (!font) return 0;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, key.first.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return 0;
        TextureId id = addTexture(s);
        SDL_FreeSurface(s);
        if (!id) return 0;
        it = texts_.emplace(std::move(key), TextEntry{id, frame_}).first;
    }
    it->second.lastUsed = frame_;
    if (size) *size = textureSize(it->second.id);
    return it->second.id;
}

Vec2 SdlRenderDevice::measureText(std::string_view text, int pixelHeight) {
    TTF_Font* font = fontFor(pixelHeight);
    if (!font || text.empty()) return {0.f, static_cast<float>(pixelHeight)};
    int w = 0, h = 0;
    TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderDevice::drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                                    std::span<const int> indices) {
    if (vertices.empty()) return;
    SDL_Texture* tex = nullptr;
    if (texture && texture <= textures_.size()) tex = textures_[texture - 1].texture;
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (tex) SDL_SetTextureBlendMode(tex, mode);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    scratch_.resize(vertices.size());
    const float ox = static_cast<float>(viewport_.x), top = static_cast<float>(viewport_.y + viewport_.h);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const RenderVertex& v = vertices[i];
        scratch_[i].position = {ox + v.position.x, top - v.position.y};
        scratch_[i].color = {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)};
        scratch_[i].tex_coord = {v.uv.x, v.uv.y};
    }
    SDL_RenderGeometry(renderer_, tex, scratch_.data(), static_cast<int>(scratch_.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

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
