// Every visible text by numeric message identifier: from the language block
// when it has a text for the identifier, otherwise from the module's string
// table (natively: the same English texts, built from the same row list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

// Returns the text for `id`, zero-terminated; the empty text when there is
// none. The text stays valid until the process ends, so callers may keep it
// and call again while using an earlier result. Each identifier is fetched
// once per run; later calls return the same pointer, also while static
// objects are being destroyed at exit.
const char16_t* LoadMessageText(std::uint32_t id);

// The text for `id` formatted with one text argument (FormatText with its %s).
std::u16string FormatMessageText(std::uint32_t id, std::u16string_view argument);

// Fills `destination` (capacity units, zero-terminated) with the language
// block's text for message `id`; false when the block has none.
bool LookUpMessageOverride(std::uint32_t id, char16_t* destination, std::size_t capacity);

// The module's built-in text for `id`, cut to capacity - 1 units; the
// destination is left empty when there is none. Windows: LoadStringW.
void LoadBuiltInText(std::uint32_t id, char16_t* destination, std::size_t capacity);

}  // namespace qrx
