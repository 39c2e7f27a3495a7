#pragma once
// The single instance of a component type T (T derives from Singleton<T>), found in the loaded scenes
// or made on first use on its own object that survives scene loads. Once the instance is destroyed, or
// the application quits, no instance is handed out again. "The application" is one engine: a new engine
// (a new test) starts with a fresh holder.

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/game_object.h"
#include "platform/log.h"

namespace hx {

template <class T>
class Singleton : public Component {
public:
    static T* Instance() {
        resetForNewApplication();
        if (m_ShuttingDown) {
            Log::warning("[Singleton] Instance '" + typeName() + "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard lock(m_Lock);
        if (!m_Instance) {
            m_Instance = findObjectOfType<T>();
            if (!m_Instance) {
                GameObject& holder = GameObject::create(typeName() + " (Singleton)");
                m_Instance = &holder.addComponent<T>();
                holder.setDontDestroyOnLoad();
            }
        }
        return m_Instance.get();
    }

protected:
    void onDestroy() override { m_ShuttingDown = true; }

    // One holder per thread, as each thread runs at most one engine (the application) at a time.
    static inline thread_local bool m_ShuttingDown = false;
    static inline std::mutex m_Lock;
    static inline thread_local Ref<T> m_Instance;

private:
    static std::string typeName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        return name;
    }
    static void resetForNewApplication() {
        static thread_local std::uint64_t generation = 0;
        if (generation != Engine::generation()) {
            generation = Engine::generation();
            m_ShuttingDown = false;
            m_Instance.reset();
        }
    }
};

}  // namespace hx
