#include "platform/pointer_picture.h"

namespace hx {

namespace {
thread_local PointerPictureSetter tSetter;
}

bool setPointerPicture(const std::string& picture, Vec2i hotspot) { return tSetter && tSetter(picture, hotspot); }

void setPointerPictureSetter(PointerPictureSetter setter) { tSetter = std::move(setter); }

}  // namespace hx
