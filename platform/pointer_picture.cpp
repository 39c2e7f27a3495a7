/*
 * Forwards a picture and its hot spot to the setter stored in the current engine, answering false
 * without an engine or setter.
 */
#include "platform/pointer_picture.h"

#include "platform/engine.h"

namespace hx {

bool setPointerPicture(const std::string& picture, Vec2i hotspot) {
    Engine* engine = Engine::currentOrNull();
    return engine && engine->pointerPictureSetter() && engine->pointerPictureSetter()(picture, hotspot);
}

void setPointerPictureSetter(PointerPictureSetter setter) {
    Engine::current().pointerPictureSetter() = std::move(setter);
}

}  // namespace hx
