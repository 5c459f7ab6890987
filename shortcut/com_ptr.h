#pragma once
// Owns one COM interface pointer and releases it when it goes out of scope,
// so no shell object outlives the call that made it, even when one raises.
#include <unknwn.h>

namespace shortcut {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* operator->() const { return ptr_; }
  // For the creating call's void** out parameter; the pointer must be empty.
  void** Out() { return reinterpret_cast<void**>(&ptr_); }

 private:
  void Reset() {
    if (ptr_) ptr_->Release();
    ptr_ = nullptr;
  }
  T* ptr_ = nullptr;
};

}  // namespace shortcut
