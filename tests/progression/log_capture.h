#pragma once
// Collects the error lines written to the engine's log while it lives.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

class ErrorCapture {
 public:
  ErrorCapture() {
    id_ = hx::Log::addReceiver([this](const hx::LogMessage& m) {
      if (m.type != hx::LogType::Error) return;
      std::lock_guard lock(mutex_);
      lines_.push_back(m.message);
    });
  }
  ~ErrorCapture() { hx::Log::removeReceiver(id_); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  hx::Log::ReceiverId id_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};
