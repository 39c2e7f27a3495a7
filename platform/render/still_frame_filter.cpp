/*
 * Records a frame's drawing calls as one run of bytes and passes them to the inner device only
 * when needed. From beginFrame on, each call is just appended to the buffer; endFrame compares the
 * result with the last frame passed on, then either holds it back or replays it call by call.
 * Writing and reading must agree exactly: a field added or moved in a recording method needs the
 * same change in replay().
 */
#include "platform/render/still_frame_filter.h"

#include <cstring>
#include <type_traits>

namespace hx {

template <class T>
void StillFrameFilter::put(const T& value) {
    // Values are stored as raw memory, so a type that owns memory elsewhere, such as a string,
    // must not get in.
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(&value, sizeof value);
}

void StillFrameFilter::putBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    frame_.insert(frame_.end(), p, p + size);
}

void StillFrameFilter::beginFrame(Color background) {
    frame_.clear();
    put(Op::Begin);
    put(background);
}

void StillFrameFilter::drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                                     std::span<const int> indices) {
    put(Op::Triangles);
    put(texture);
    put(blend);
    // Both counts precede the arrays because the bytes carry no other mark of where vertices end
    // and indices begin.
    put(vertices.size());
    put(indices.size());
    putBytes(vertices.data(), vertices.size_bytes());
    putBytes(indices.data(), indices.size_bytes());
}

void StillFrameFilter::drawNineSlice(TextureId texture, const NineSlice& slice, Color color) {
    put(Op::NineSlice);
    put(texture);
    put(slice);
    put(color);
}

void StillFrameFilter::beginLayer(LayerId layer, const PixelRect* area, Color fill) {
    put(Op::BeginLayer);
    put(layer);
    // The flag keeps null (the whole viewport) apart from an empty rectangle; a rectangle is
    // written either way, so the record's length is fixed.
    put(area != nullptr);
    put(area ? *area : PixelRect{});
    put(fill);
}

void StillFrameFilter::endLayer() { put(Op::EndLayer); }

void StillFrameFilter::drawLayer(LayerId layer, const PixelRect* area) {
    put(Op::DrawLayer);
    put(layer);
    put(area != nullptr);
    put(area ? *area : PixelRect{});
}

void StillFrameFilter::endFrame() {
    const Vec2 viewport = inner_.viewportSize();
    // The viewport counts too, since equal calls can look different at another size.
    changed_ = forgotten_ || frame_ != last_ || !(viewport == lastViewport_);
    if (!changed_) {
        // A held frame sends the inner device nothing, not even beginFrame, and last_ stays as it
        // was.
        ++held_;
        return;
    }
    replay();
    ++passed_;
    forgotten_ = false;
    lastViewport_ = viewport;
    // Must follow replay(), which reads frame_. Swapping saves a copy and leaves the old buffer
    // for beginFrame to clear and refill.
    last_.swap(frame_);
}

void StillFrameFilter::replay() {
    const unsigned char* p = frame_.data();
    const unsigned char* const end = p + frame_.size();
    // Records are packed without alignment, hence memcpy rather than a cast pointer.
    auto take = [&p]<class T>(T& out) {
        std::memcpy(&out, p, sizeof out);
        p += sizeof out;
    };
    std::vector<RenderVertex> vertices;
    std::vector<int> indices;
    while (p < end) {
        Op op{};
        take(op);
        switch (op) {
            case Op::Begin: {
                Color background;
                take(background);
                inner_.beginFrame(background);
                break;
            }
            case Op::Triangles: {
                TextureId texture = 0;
                BlendMode blend = BlendMode::Alpha;
                std::size_t nv = 0, ni = 0;
                take(texture);
                take(blend);
                take(nv);
                take(ni);
                vertices.resize(nv);
                indices.resize(ni);
                // With 4 vertices and 6 indices, p moves on by 4 vertex sizes, then 6 int sizes,
                // to the next Op.
                std::memcpy(vertices.data(), p, nv * sizeof(RenderVertex));
                p += nv * sizeof(RenderVertex);
                std::memcpy(indices.data(), p, ni * sizeof(int));
                p += ni * sizeof(int);
                inner_.drawTriangles(texture, blend, vertices, indices);
                break;
            }
            case Op::NineSlice: {
                TextureId texture = 0;
                NineSlice slice;
                Color color;
                take(texture);
                take(slice);
                take(color);
                inner_.drawNineSlice(texture, slice, color);
                break;
            }
            case Op::BeginLayer: {
                LayerId layer = 0;
                bool hasArea = false;
                PixelRect area;
                Color fill;
                take(layer);
                take(hasArea);
                take(area);
                take(fill);
                inner_.beginLayer(layer, hasArea ? &area : nullptr, fill);
                break;
            }
            case Op::EndLayer:
                inner_.endLayer();
                break;
            case Op::DrawLayer: {
                LayerId layer = 0;
                bool hasArea = false;
                PixelRect area;
                take(layer);
                take(hasArea);
                take(area);
                inner_.drawLayer(layer, hasArea ? &area : nullptr);
                break;
            }
        }
    }
    // No record stands for the frame's end, so it is sent here.
    inner_.endFrame();
}

}  // namespace hx
