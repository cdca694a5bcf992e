// Linked into the module only: pieces of the C++ and C runtimes' start-up in
// the small form a one-thread windowed program that imports no data needs.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace __cxxabiv1 {

// Function-local statics. The module runs on one thread, so a flag test does
// what the runtime's guards do with a mutex and a condition variable. The
// guard's first byte is what the compiler's inline check reads: non-zero once
// the static is made.
extern "C" int __cxa_guard_acquire(std::int64_t* guard) { return *reinterpret_cast<char*>(guard) == 0; }
extern "C" void __cxa_guard_release(std::int64_t* guard) { *reinterpret_cast<char*>(guard) = 1; }
// A constructor that threw leaves the static unmade; the next pass tries again.
extern "C" void __cxa_guard_abort(std::int64_t*) {}

// The exception state of the one thread: the caught exceptions and how many
// are thrown and not yet caught (the layout the C++ ABI gives it).
struct __cxa_eh_globals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept {
  static __cxa_eh_globals globals;
  return &globals;
}
extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }

}  // namespace __cxxabiv1

namespace __gnu_cxx {

// The default terminate handler. The runtime's own names the exception's type
// through the C library's stream output; the module never lets an exception
// escape on purpose, so a fixed line on the standard error (when a caller
// gave one) says enough.
void __verbose_terminate_handler() {
  static const char kLine[] = "terminate called: an exception was not caught\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE) WriteFile(error, kLine, sizeof kLine - 1, &written, nullptr);
  std::abort();
}

}  // namespace __gnu_cxx

// The start-up code's fixer of references to data in DLLs that the linker
// could only import indirectly. The module imports functions only, so its
// list is empty; a reference that needed one would stop every start here at
// once (and with it every end-to-end test) instead of being left unfixed.
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST__;
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST_END__;

extern "C" void _pei386_runtime_relocator() {
  if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__) std::abort();
}
