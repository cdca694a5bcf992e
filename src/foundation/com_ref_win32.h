// Owns one reference to a COM interface and releases it when it goes: every
// interface pointer the module keeps, for a call or for a window's life, is
// held by one of these.
#pragma once

#include <unknwn.h>

#include <type_traits>
#include <utility>

namespace qrx {

// Releases `held` unless it is null: one copy of the call for every ComRef.
void ReleaseComReference(IUnknown* held);

template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller owns (one from `new` or from a call
  // that handed it out).
  explicit ComRef(Interface* owned) : pointer_(owned) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ~ComRef() { Reset(); }

  // Releases the reference now. The pointer is cleared before Release, which
  // may re-enter the owner.
  void Reset() {
    if constexpr (std::is_convertible_v<Interface*, IUnknown*>) {
      ReleaseComReference(std::exchange(pointer_, nullptr));
    } else if (Interface* held = std::exchange(pointer_, nullptr)) {  // more than one IUnknown base
      held->Release();
    }
  }

  // For a call that hands out a new reference (QueryInterface,
  // CoCreateInstance, ...): any reference held is released first.
  Interface** Out() {
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  // After such a call failed: whatever it left in the pointer is no
  // reference, so it is cleared without Release.
  void DropFailed() { pointer_ = nullptr; }

  // The same object through another interface; empty when it has none.
  template <class Other>
  ComRef<Other> Query(REFIID iid) const {
    ComRef<Other> other;
    if (pointer_ && FAILED(pointer_->QueryInterface(iid, other.OutVoid()))) other.DropFailed();
    return other;
  }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace qrx
