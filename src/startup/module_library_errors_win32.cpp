// Linked into the module only. Replaces the C++ runtime's throw helpers, which
// the standard containers call when a size is too large, an index is out of
// range or memory runs out. The runtime's own versions build exception objects
// around a copy-on-write string, and with it the random-device support, the
// second string implementation and their formatting: about 40 KB of a module
// that is meant to be small. The module never catches those exceptions by
// type: out of memory is std::bad_alloc, and every other escape ends in a
// catch-all that treats the run as failed.
#include <exception>
#include <new>

namespace {

// A fault of the program itself (a bad index, a null text): nothing catches it
// by type, so one type serves every kind.
struct LibraryFault : std::exception {
  const char* what() const noexcept override { return "library fault"; }
};

[[noreturn]] void ThrowFault() { throw LibraryFault(); }

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }

void __throw_length_error(const char*) { ThrowFault(); }
void __throw_logic_error(const char*) { ThrowFault(); }
void __throw_out_of_range(const char*) { ThrowFault(); }
void __throw_out_of_range_fmt(const char*, ...) { ThrowFault(); }
void __throw_invalid_argument(const char*) { ThrowFault(); }
void __throw_domain_error(const char*) { ThrowFault(); }
void __throw_range_error(const char*) { ThrowFault(); }
void __throw_overflow_error(const char*) { ThrowFault(); }
void __throw_underflow_error(const char*) { ThrowFault(); }
void __throw_runtime_error(const char*) { ThrowFault(); }
void __throw_bad_exception() { ThrowFault(); }
void __throw_bad_cast() { ThrowFault(); }
void __throw_bad_typeid() { ThrowFault(); }

}  // namespace std
