/*
 * Draws one frame back to front: the main camera's world objects in sorted order, then the
 * interface canvases, then the immediate-mode labels, all between the device's beginFrame and
 * endFrame. The draw methods turn their objects into screen-space corners with the origin at the
 * bottom left and hand them to the device as triangles or nine-slice pictures. A tile map that is
 * the first thing drawn is kept in a device layer, and board_ remembers what that layer shows, so
 * a frame can redraw just the areas whose tiles changed.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/particle_system.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/tilemap_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hx {
namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Pixels per world unit through the camera (the same along both axes for an orthographic camera).
float pixelsPerUnit(const Camera& cam) {
    float h = Engine::current().screenSize().y;
    // orthographicSize is half the visible height: a screen 1920 pixels high and a size of 5 give
    // 1920 / 10 = 192 pixels per unit.
    return cam.orthographicSize > 0.f ? h / (2.f * cam.orthographicSize) : 1.f;
}

struct WorldItem {
    int order;
    float z;
    std::size_t sequence;
    Component* component;
};

// The result has at least one entry, and text ending in a line break gets an empty last line.
// Empty lines are kept because callers place each line by its index.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

// Corners run counter-clockwise from the bottom left, while uvMin is the picture's top-left, so
// the bottom corners take uvMax.y. Swapping a component between uvMin and uvMax mirrors the
// picture, which is how drawSprite() flips.
void SceneRenderer::drawQuad(TextureId tex, BlendMode blend, const Vec2 corners[4], Color color, Vec2 uvMin,
                             Vec2 uvMax) {
    RenderVertex v[4] = {
        {corners[0], color, {uvMin.x, uvMax.y}},
        {corners[1], color, {uvMax.x, uvMax.y}},
        {corners[2], color, {uvMax.x, uvMin.y}},
        {corners[3], color, {uvMin.x, uvMin.y}},
    };
    device_.drawTriangles(tex, blend, v, kQuadIndices);
}

void SceneRenderer::render(Engine& engine) {
    Camera* cam = Camera::main();
    device_.beginFrame(cam ? cam->backgroundColor : Color::black());

    if (cam) {
        std::vector<WorldItem> items;
        const auto& all = engine.drawables();  // active drawn components, in creation order
        for (std::size_t i = 0; i < all.size(); ++i) {
            Component* c = all[i];
            if (!c->isActiveAndEnabled()) continue;
            float z = c->transform().position().z;
            switch (c->kind()) {
                case Component::Kind::Sprite:
                    items.push_back({static_cast<SpriteRenderer*>(c)->sortingOrder, z, i, c});
                    break;
                case Component::Kind::Tilemap: {
                    auto* settings = c->gameObject().getComponent<TilemapRenderer>();
                    if (settings && !settings->enabled()) continue;
                    items.push_back({settings ? settings->sortingOrder : 0, z, i, c});
                    break;
                }
                case Component::Kind::Label:
                    items.push_back({static_cast<TextLabel*>(c)->sortingOrder, z, i, c});
                    break;
                case Component::Kind::Particles:
                    if (auto* p = static_cast<ParticleSystem*>(c); !p->particles().empty())
                        items.push_back({p->sortingOrder, z, i, c});
                    break;
                default:
                    break;
            }
        }
        // Later items cover earlier ones. Of three items with orders 0, 0, 1 and z 1, 5, 9 the
        // second is drawn first, then the first, then the third, as order outranks depth. The
        // creation index settles full ties, so overlapping objects do not swap places between
        // frames.
        std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;  // farther from the camera first
            return a.sequence < b.sequence;
        });
        bool first = true;
        for (auto& it : items) {
            Component* c = it.component;
            switch (c->kind()) {
                case Component::Kind::Sprite:
                    drawSprite(*cam, *static_cast<SpriteRenderer*>(c));
                    break;
                case Component::Kind::Tilemap:
                    drawTilemap(*cam, *static_cast<HexTilemap*>(c), first);
                    break;
                case Component::Kind::Label:
                    drawLabel(*cam, *static_cast<TextLabel*>(c));
                    break;
                case Component::Kind::Particles:
                    drawParticles(*cam, *static_cast<ParticleSystem*>(c));
                    break;
                default:
                    break;
            }
            // Cleared after the first item of any kind: the map's layer is opaque and would cover
            // whatever was drawn before it.
            first = false;
        }
    }

    for (ui::Canvas* canvas : ui::Canvas::activeCanvases()) drawInterface(canvas->gameObject());

    const float screenH = engine.screenSize().y;
    for (auto& l : ui::ImmediateGui::take()) {
        Vec2 size;
        TextureId tex = device_.textTexture(l.text, std::max(1, l.fontSize), &size);
        if (!tex) continue;
        // Label y counts down from the top edge: on a screen 1000 high, y = 100 puts the top of
        // the text at 900.
        float top = screenH - l.y;
        Vec2 q[4] = {{l.x, top - size.y}, {l.x + size.x, top - size.y}, {l.x + size.x, top}, {l.x, top}};
        drawQuad(tex, BlendMode::Alpha, q, l.color, {0.f, 0.f}, {1.f, 1.f});
    }
    device_.endFrame();
}

void SceneRenderer::drawSprite(const Camera& cam, const SpriteRenderer& s) {
    if (s.sprite.empty()) return;
    const Material* mat = s.material.get();
    Color color = mat ? mul(s.color, mat->tint) : s.color;
    if (color.a <= 0.f) return;
    Vec3 w[4];
    s.worldCorners(w);
    Vec2 q[4];
    for (int i = 0; i < 4; ++i) q[i] = cam.worldToScreen(w[i]);
    TextureId tex = device_.spriteTexture(s.sprite, mat && mat->grayscale);
    Vec2 uvMin{0.f, 0.f}, uvMax{1.f, 1.f};
    if (s.flipX) std::swap(uvMin.x, uvMax.x);
    if (s.flipY) std::swap(uvMin.y, uvMax.y);
    drawQuad(tex, BlendMode::Alpha, q, color, uvMin, uvMax);
}

// Positions are compared exactly, so a move of a fraction of a pixel counts as a change. Texture
// coordinates need no check, as they follow from the texture and the number of corners.
bool SceneRenderer::TileDraw::sameLook(const TileDraw& o) const {
    if (tile != o.tile || texture != o.texture || corners != o.corners) return false;
    for (int i = 0; i < corners; ++i)
        if (!(v[i].position == o.v[i].position) || !(v[i].color == o.v[i].color)) return false;
    return true;
}

void SceneRenderer::submitTiles(const std::vector<const TileDraw*>& tiles) {
    // Tiles of one picture go to the device in one batch: flat hexagons first, then the pictures in the
    // order first met.
    std::unordered_map<TextureId, std::pair<std::vector<RenderVertex>, std::vector<int>>> batches;
    // This reference stays good while other batches are added, because an unordered_map keeps its
    // elements in place when it rehashes.
    auto& flat = batches[0];
    std::vector<TextureId> order;
    for (const TileDraw* d : tiles) {
        if (d->texture) {
            auto& b = batches[d->texture];
            if (b.first.empty()) order.push_back(d->texture);
            int base = static_cast<int>(b.first.size());
            b.first.insert(b.first.end(), d->v, d->v + 4);
            for (int i : kQuadIndices) b.second.push_back(base + i);
        } else {
            // A pointy-top hexagon as a fan of six triangles around its centre.
            int base = static_cast<int>(flat.first.size());
            flat.first.insert(flat.first.end(), d->v, d->v + 7);
            for (int i = 0; i < 6; ++i) {
                flat.second.push_back(base);
                flat.second.push_back(base + 1 + i);
                flat.second.push_back(base + 1 + (i + 1) % 6);
            }
        }
    }
    if (!flat.first.empty()) device_.drawTriangles(0, BlendMode::Alpha, flat.first, flat.second);
    for (TextureId tex : order) {
        auto& b = batches[tex];
        device_.drawTriangles(tex, BlendMode::Alpha, b.first, b.second);
    }
}

// Works in three steps: place the tiles on the screen, bring the layer up to date, copy the layer
// to the viewport. `overBackground` says that no other item came before this map; without that, or
// without layer support, the tiles go straight to the screen. A map without its own layout or
// TilemapRenderer gets default values.
void SceneRenderer::drawTilemap(const Camera& cam, const HexTilemap& map, bool overBackground) {
    static const HexGridLayout kDefaultLayout;
    const HexGridLayout* layout = map.layout();
    if (!layout) layout = &kDefaultLayout;
    const auto* settings = map.gameObject().getComponent<TilemapRenderer>();
    const float scale = settings ? settings->tileScale : 0.94f;
    const Color mapColor = settings ? settings->color : Color::white();
    const float rx = layout->cellSize.x * 0.5f * scale;
    const float ry = layout->cellSize.y * (2.f / 3.f) * scale;  // rows are 1.5 circumradii apart
    const Transform& t = map.transform();
    auto& manifest = ContentManifest::shared();

    // Where and how every tile lands on the screen this frame.
    auto& now = tileScratch_;
    now.clear();
    std::string key;
    for (auto& [cell, tile] : map.tiles()) {
        if (!tile) continue;
        Color color = mul(tile->color, mapColor);
        if (color.a <= 0.f) continue;
        Vec3 c = layout->cellCenterLocal(cell);
        if (map.hasCellDrawOffsets()) {  // a cell shaken by a refused tap
            const Vec2 o = map.cellDrawOffset(cell);
            c.x += o.x;
            c.y += o.y;
        }
        TextureId tex = 0;
        // The picture is chosen in falling order: the tile's own sprite, then "tiles/" plus its
        // name, then none, which gives a flat hexagon. The manifest is asked first, so names it
        // does not know do not reach the device.
        if (!tile->sprite.empty() && manifest.sprite(tile->sprite)) tex = device_.spriteTexture(tile->sprite, false);
        if (!tex) {
            key = "tiles/" + tile->name;
            if (manifest.sprite(key)) tex = device_.spriteTexture(key, false);
        }
        TileDraw d;
        d.tile = tile.get();
        d.texture = tex;
        if (tex) {
            const Vec3 local[4] = {{c.x - rx, c.y - ry, 0.f},
                                   {c.x + rx, c.y - ry, 0.f},
                                   {c.x + rx, c.y + ry, 0.f},
                                   {c.x - rx, c.y + ry, 0.f}};
            const Vec2 uv[4] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
            d.corners = 4;
            for (int i = 0; i < 4; ++i) d.v[i] = {cam.worldToScreen(t.transformPoint(local[i])), color, uv[i]};
        } else {
            d.corners = 7;
            d.v[0] = {cam.worldToScreen(t.transformPoint(c)), color, {}};
            // Clockwise from the top corner; the side corners sit at half the circumradius, which
            // makes a regular hexagon when rx is about 0.866 of ry.
            const Vec2 corner[6] = {{0.f, ry},  {rx, ry * 0.5f},   {rx, -ry * 0.5f},
                                    {0.f, -ry}, {-rx, -ry * 0.5f}, {-rx, ry * 0.5f}};
            for (int i = 0; i < 6; ++i)
                d.v[i + 1] = {
                    cam.worldToScreen(t.transformPoint({c.x + corner[i].x, c.y + corner[i].y, 0.f})), color, {}};
        }
        d.x0 = d.x1 = d.v[0].position.x;
        d.y0 = d.y1 = d.v[0].position.y;
        for (int i = 1; i < d.corners; ++i) {
            d.x0 = std::min(d.x0, d.v[i].position.x);
            d.x1 = std::max(d.x1, d.v[i].position.x);
            d.y0 = std::min(d.y0, d.v[i].position.y);
            d.y1 = std::max(d.y1, d.v[i].position.y);
        }
        now.emplace_back(cell, d);
    }

    // `list` holds pointers into `now`, so `now` must not grow or be reordered from here on.
    auto& list = submitScratch_;
    list.clear();
    if (!overBackground || board_.unsupported) {
        // Drawn straight onto the screen: something is under it, or the back end keeps no layers.
        if (board_.map == &map) board_.valid = false;
        for (auto& [cell, d] : now) list.push_back(&d);
        submitTiles(list);
        return;
    }
    if (board_.map != &map) board_.valid = false;  // a new map (or another one first): its layer starts over
    if (!board_.layer) {
        board_.layer = device_.createLayer();
        if (!board_.layer) {
            board_.unsupported = true;
            for (auto& [cell, d] : now) list.push_back(&d);
            submitTiles(list);
            return;
        }
    }
    const Color background = Camera::main() ? Camera::main()->backgroundColor : Color::black();
    const Vec2 viewport = device_.viewportSize();
    // The background colour is filled into the layer and tile positions depend on the viewport, so
    // a change in either makes the old picture useless, as does a layer the device no longer
    // holds.
    bool whole = !board_.valid || !(board_.background == background) || !(board_.viewport == viewport) ||
                 !device_.layerKept(board_.layer);

    // Screen areas whose tiles changed: where a changed tile was and where it is now.
    std::vector<PixelRect> dirty;
    const std::uint64_t frame = ++board_.frame;
    // A box from 10.2 to 20.7 becomes the pixels from 9 up to 22, a width of 13.
    auto addArea = [&dirty](const TileDraw& d) {
        // Whole pixels around the box, one more on every side for edges that round outward.
        const int x0 = static_cast<int>(std::floor(d.x0)) - 1, y0 = static_cast<int>(std::floor(d.y0)) - 1;
        const int x1 = static_cast<int>(std::ceil(d.x1)) + 1, y1 = static_cast<int>(std::ceil(d.y1)) + 1;
        dirty.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    if (!whole) {
        // A new tile dirties its own box; a changed one also dirties its old box, or its former
        // picture would stay behind in the layer. `kept` counts the remembered tiles met again, so
        // the search for removed tiles runs just when some are missing; those still carry an older
        // frame number.
        std::size_t kept = 0;
        for (auto& [cell, d] : now) {
            auto it = board_.tiles.find(cell);
            if (it == board_.tiles.end()) {
                addArea(d);
                continue;
            }
            ++kept;
            it->second.seen = frame;
            if (!d.sameLook(it->second)) {
                addArea(it->second);
                addArea(d);
            }
        }
        if (kept != board_.tiles.size())
            for (auto& [cell, d] : board_.tiles)
                if (d.seen != frame) addArea(d);
        // When much of the map changed (it moved, or faded), drawing it whole is cheaper.
        whole = dirty.size() > now.size() / 4 + 8;
    }

    // With 100 tiles the limit above is 100 / 4 + 8 = 33 areas. A changed tile adds two, so 17
    // changed tiles give 34 and the whole map is drawn, while 16 give 32 and are patched.
    if (whole) {
        device_.beginLayer(board_.layer, nullptr, background);
        for (auto& [cell, d] : now) list.push_back(&d);
        submitTiles(list);
        device_.endLayer();
    } else {
        // beginLayer() fills the area with the background, which also wipes parts of unchanged
        // neighbours, so each tile whose box touches the area is drawn again. Areas may overlap,
        // as each pass rebuilds its own area in full. With no dirty area the layer stays as it is.
        for (const PixelRect& r : dirty) {
            list.clear();
            for (auto& [cell, d] : now)
                if (d.x1 >= static_cast<float>(r.x) && d.x0 <= static_cast<float>(r.x + r.w) &&
                    d.y1 >= static_cast<float>(r.y) && d.y0 <= static_cast<float>(r.y + r.h))
                    list.push_back(&d);
            device_.beginLayer(board_.layer, &r, background);
            submitTiles(list);
            device_.endLayer();
        }
    }
    board_.map = &map;
    board_.valid = true;
    board_.background = background;
    board_.viewport = viewport;
    board_.tiles.clear();
    // Only the map's own part of the layer: the rest of it is the background the screen already has.
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const TileDraw& d = now[i].second;
        board_.tiles.emplace(now[i].first, d);
        x0 = i ? std::min(x0, d.x0) : d.x0;
        y0 = i ? std::min(y0, d.y0) : d.y0;
        x1 = i ? std::max(x1, d.x1) : d.x1;
        y1 = i ? std::max(y1, d.y1) : d.y1;
    }
    if (now.empty()) return;
    // Wide enough for the margins used above: with x0 = 10.4 and x1 = 20.2 it starts at 9 and is
    // 11 + 3 = 14 wide, ending at 23, one pixel past the 22 that addArea would reach.
    const PixelRect area{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                         static_cast<int>(std::ceil(x1 - std::floor(x0))) + 3,
                         static_cast<int>(std::ceil(y1 - std::floor(y0))) + 3};
    device_.drawLayer(board_.layer, &area);
}

void SceneRenderer::drawLabel(const Camera& cam, const TextLabel& label) {
    if (label.text.empty() || label.color.a <= 0.f) return;
    const float ppu = pixelsPerUnit(cam);
    const Transform& t = label.transform();
    const float worldLine = label.characterSize * std::abs(t.lossyScale().y);
    // Text is made at the size it has on the screen, so it is not stretched; the limits keep a
    // tiny label at one pixel and a huge one from asking for an enormous picture.
    const int px = std::clamp(static_cast<int>(std::lround(worldLine * ppu)), 1, 512);
    const float angle = (t.rotationZ() - cam.transform().rotationZ()) * kDegToRad;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const Vec2 origin = cam.worldToScreen(t.position());
    auto lines = splitLines(label.text);
    const float lineH = static_cast<float>(px);
    // The block is centred on the label's position: three lines of 20 pixels start at 30 and end
    // at -30.
    const float top = lineH * static_cast<float>(lines.size()) * 0.5f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Vec2 size;
        TextureId tex = device_.textTexture(lines[i], px, &size);
        if (!tex) continue;
        float x0 = label.alignment == TextAlignment::Left    ? 0.f
                   : label.alignment == TextAlignment::Right ? -size.x
                                                             : -size.x * 0.5f;
        float y1 = top - lineH * static_cast<float>(i);
        float y0 = y1 - size.y;
        const Vec2 local[4] = {{x0, y0}, {x0 + size.x, y0}, {x0 + size.x, y1}, {x0, y1}};
        // Each line is laid out unrotated around the label's position and then turned about it, so
        // several lines turn as one block.
        Vec2 q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = {origin.x + local[k].x * ca - local[k].y * sa, origin.y + local[k].x * sa + local[k].y * ca};
        drawQuad(tex, BlendMode::Alpha, q, label.color, {0.f, 0.f}, {1.f, 1.f});
    }
}

void SceneRenderer::drawParticles(const Camera& cam, const ParticleSystem& ps) {
    const auto& particles = ps.particles();
    if (particles.empty()) return;
    TextureId tex = device_.spriteTexture(ps.sprite, false);
    const float ppu = pixelsPerUnit(cam);
    const float camAngle = cam.transform().rotationZ();
    std::vector<RenderVertex> v;
    std::vector<int> idx;
    v.reserve(particles.size() * (tex ? 4 : 9));
    for (auto& p : particles) {
        Color color = ps.particleColor(p);
        if (color.a <= 0.f) continue;
        Vec2 c = cam.worldToScreen(ps.particleWorldPosition(p));
        float half = ps.particleSize(p) * ppu * 0.5f;
        // Particles no more than a tenth of a pixel wide are left out before a vertex is added, so
        // `base` and the indices stay in step.
        if (half <= 0.05f) continue;
        int base = static_cast<int>(v.size());
        if (tex) {
            float a = (p.rotation - camAngle) * kDegToRad;
            float ca = std::cos(a) * half, sa = std::sin(a) * half;
            const Vec2 local[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
            const Vec2 uv[4] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
            for (int k = 0; k < 4; ++k)
                v.push_back(
                    {{c.x + local[k].x * ca - local[k].y * sa, c.y + local[k].x * sa + local[k].y * ca}, color, uv[k]});
            for (int i : kQuadIndices) idx.push_back(base + i);
        } else {
            // Without a picture: a soft disc, full colour in the middle fading out at the rim.
            Color rim{color.r, color.g, color.b, 0.f};
            v.push_back({c, color, {}});
            // Eight rim points, 45 degrees apart, follow the centre; in the index loop k = 7 wraps
            // to the first rim point and closes the disc.
            for (int k = 0; k < 8; ++k) {
                float a = static_cast<float>(k) * 0.7853982f;
                v.push_back({{c.x + std::cos(a) * half, c.y + std::sin(a) * half}, rim, {}});
            }
            for (int k = 0; k < 8; ++k) {
                idx.push_back(base);
                idx.push_back(base + 1 + k);
                idx.push_back(base + 1 + (k + 1) % 8);
            }
        }
    }
    if (!v.empty()) device_.drawTriangles(tex, ps.additive ? BlendMode::Additive : BlendMode::Alpha, v, idx);
}

// Walks the tree depth first, an object's own pictures before its children, so children lie over
// their parent and later siblings over earlier ones. An inactive object hides its whole branch,
// whereas a disabled image or text hides just itself.
void SceneRenderer::drawInterface(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<ui::Image*>(c.get()))
            drawImage(*img);
        else if (auto* txt = dynamic_cast<ui::Text*>(c.get()))
            drawText(*txt);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        GameObject* child = object.child(i);
        if (child->getComponent<ui::Canvas>()) continue;  // drawn in its own turn
        drawInterface(*child);
    }
}

void SceneRenderer::drawImage(const ui::Image& image) {
    auto* rt = image.rectTransform();
    if (!rt) return;
    Color color = image.drawColor();
    if (color.a <= 0.f) return;
    ui::Rect r = rt->screenRect();
    if (r.size.x == 0.f || r.size.y == 0.f) return;
    TextureId tex = image.sprite.empty() ? 0 : device_.spriteTexture(image.sprite, false);
    Vec2 texSize = tex ? device_.textureSize(tex) : Vec2{};

    if (tex && image.preserveAspect && texSize.x > 0.f && texSize.y > 0.f) {
        // The smaller ratio makes the whole picture fit: a 50 by 50 picture in a 200 by 100
        // rectangle gets s = min(4, 2) = 2 and is drawn 100 by 100, centred.
        float s = std::min(r.size.x / texSize.x, r.size.y / texSize.y);
        Vec2 size = texSize * s;
        r = {r.center() - size * 0.5f, size};
    }
    if (image.type == ui::Image::Type::Filled) {
        float f = std::clamp(image.fillAmount, 0.f, 1.f);
        // The fill grows from the left, and the texture range is cut by the same share, so the
        // picture is uncovered rather than squeezed.
        Vec2 q[4] = {
            r.min, {r.min.x + r.size.x * f, r.min.y}, {r.min.x + r.size.x * f, r.max().y}, {r.min.x, r.max().y}};
        drawQuad(tex, BlendMode::Alpha, q, color, {0.f, 0.f}, {f, 1.f});
        return;
    }
    const SpriteInfo* info = tex ? ContentManifest::shared().sprite(image.sprite) : nullptr;
    if (image.type == ui::Image::Type::Sliced && info && info->sliced() && texSize.x > 0.f && texSize.y > 0.f) {
        // Nine-slice: the insets keep their size (in canvas units, one picture pixel per unit).
        auto* canvas = rt->canvas();
        float k = canvas ? canvas->scaleFactor() : 1.f;
        float l = info->slice[0] * k, tp = info->slice[1] * k, rr = info->slice[2] * k, b = info->slice[3] * k;
        // Insets wider than the rectangle are shrunk together, or the corners would overlap: 30 +
        // 30 in a width of 40 gives fx = 2/3 and 20 each. The picture insets stay as they are, so
        // the corners are scaled down, not cropped.
        float fx = (l + rr) > r.size.x ? r.size.x / (l + rr) : 1.f;
        float fy = (tp + b) > r.size.y ? r.size.y / (tp + b) : 1.f;
        l *= fx;
        rr *= fx;
        tp *= fy;
        b *= fy;
        NineSlice nine{r.min, r.size, {l, tp, rr, b}, {info->slice[0], info->slice[1], info->slice[2], info->slice[3]}};
        device_.drawNineSlice(tex, nine, color);
        return;
    }
    Vec2 q[4] = {r.min, {r.max().x, r.min.y}, r.max(), {r.min.x, r.max().y}};
    drawQuad(tex, BlendMode::Alpha, q, color, {0.f, 0.f}, {1.f, 1.f});
}

void SceneRenderer::drawText(const ui::Text& text) {
    auto* rt = text.rectTransform();
    if (!rt || text.text.empty()) return;
    Color color = text.drawColor();
    if (color.a <= 0.f) return;
    ui::Rect r = rt->screenRect();
    const int px = std::clamp(static_cast<int>(std::lround(text.fontSize * rt->pixelsPerUnit())), 1, 512);

    // Lines: the text's own line breaks, then word wrapping to the rectangle's width.
    std::vector<std::string> lines;
    for (auto& para : splitLines(text.text)) {
        if (!text.wrap || para.empty()) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        std::size_t pos = 0;
        while (pos <= para.size()) {
            std::size_t sp = para.find(' ', pos);
            std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
            std::string tryLine = line.empty() ? word : line + " " + word;
            // Words are added until the next one would make the line too wide. A word too wide by
            // itself still gets its line, since an empty line takes it unmeasured; without that,
            // an empty line would be put out before it.
            if (!line.empty() && device_.measureText(tryLine, px).x > r.size.x) {
                lines.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            if (sp == std::string::npos) break;
            pos = sp + 1;
        }
        lines.push_back(line);
    }

    const float lineH = static_cast<float>(px) * text.lineSpacing;
    const float blockH = lineH * static_cast<float>(lines.size());
    // The alignment values are used as a 3 by 3 grid read row by row: 5 gives row 1 and col 2,
    // middle right.
    const int a = static_cast<int>(text.alignment);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
    // `top` is the block's upper edge, from which the lines go down. A lower-aligned block starts
    // blockH above the rectangle's bottom, so a text taller than the rectangle sticks out at the
    // top.
    float top = row == 0 ? r.max().y : row == 1 ? r.center().y + blockH * 0.5f : r.min.y + blockH;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Vec2 size;
        TextureId tex = device_.textTexture(lines[i], px, &size);
        // Extra line spacing is split above and below the text: 20 pixels at a spacing of 1.5 give
        // lines of 30, and the text starts 5 lower.
        float y1 = top - lineH * static_cast<float>(i) - (lineH - static_cast<float>(px)) * 0.5f;
        if (!tex) continue;
        float x0 = col == 0 ? r.min.x : col == 1 ? r.center().x - size.x * 0.5f : r.max().x - size.x;
        Vec2 q[4] = {{x0, y1 - size.y}, {x0 + size.x, y1 - size.y}, {x0 + size.x, y1}, {x0, y1}};
        drawQuad(tex, BlendMode::Alpha, q, color, {0.f, 0.f}, {1.f, 1.f});
    }
}

}  // namespace hx
