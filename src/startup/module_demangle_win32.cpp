// Linked into the module only. Replaces the C++ runtime's name demangler with
// one that declines every name: the only caller in the module is the runtime's
// terminate handler, which then prints the type of an uncaught exception in its
// mangled form. The full demangler and the printf machinery it drags in are
// about 55 KB of a module that is meant to be small.
#include <cstddef>

namespace __cxxabiv1 {

extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status) {
  if (status != nullptr) *status = -2;  // "not a valid mangled name": the caller prints it as it is
  return nullptr;
}

}  // namespace __cxxabiv1
