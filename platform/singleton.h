#pragma once
// The single instance of a component type T (T derives from Singleton<T>), found in the loaded scenes
// or made on first use on its own object that survives scene loads. Once the instance is destroyed, or
// the application quits, no instance is handed out again. "The application" is one engine, which keeps
// the holder's state (m_ShuttingDown, m_Lock, m_Instance): a new engine (a new test) has a fresh holder.

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace hx {

template <class T>
class Singleton : public Component {
public:
    static T* Instance() {
        SingletonSlot& slot = Engine::current().singletonSlot(typeid(T));
        if (slot.m_ShuttingDown) {
            Log::warning("[Singleton] Instance '" + typeName() + "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard lock(slot.m_Lock);
        if (!slot.m_Instance) {
            T* found = findObjectOfType<T>();
            if (!found) {
                GameObject& holder = GameObject::create(typeName() + " (Singleton)");
                found = &holder.addComponent<T>();
                holder.setDontDestroyOnLoad();
            }
            slot.m_Instance = found;
        }
        return static_cast<T*>(slot.m_Instance.get());
    }

protected:
    void onDestroy() override {
        if (auto* engine = Engine::currentOrNull()) engine->singletonSlot(typeid(T)).m_ShuttingDown = true;
    }

private:
    static std::string typeName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        return name;
    }
};

}  // namespace hx
