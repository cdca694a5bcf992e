// Reading and writing string values in the registry. Failures are silent:
// reads give the default, writes are dropped.
#pragma once

#include <cstdint>
#include <string>

#include "installer/script_host.h"

namespace qrx {

// True and the value's text, or false and `fallback` in `out`. The value's
// type is not checked; at most 65536 characters are read.
bool ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                        std::u16string& out, const std::u16string& fallback);

// Creates or opens `key` and sets `name` to `value` as REG_SZ with its terminator.
void WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                         const std::u16string& value);

// Sets `name` to `value` as REG_DWORD, creating `key` when missing.
void WriteRegistryNumber(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                         std::uint32_t value);

// Removes `key` with its values (it has no subkeys). True when it is gone.
bool DeleteRegistryKey(RegistryRoot root, const std::u16string& key);

}  // namespace qrx
