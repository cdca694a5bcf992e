// What goes between the module and the archive: the language block (or, when
// there is none, the stop signature that ends the module's search for one, so
// that no file in the archive is ever taken for a language block), then the
// preload list, whose file offset is written into the module's preload field.
// Written and read with the module's own placement and search code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrxsfx {

// Adds the language block made from `language` (the language file's bytes;
// none: the stop signature) and the preload list of `preload` to `image`, the
// bare module. False with `error` set when either cannot be placed.
bool PlaceModuleExtras(std::vector<std::uint8_t>& image, const std::optional<std::vector<std::uint8_t>>& language,
                       const std::vector<std::u16string>& preload, std::string& error);

struct ModuleExtras {
  bool hasLanguage = false;
  std::u16string languageText;  // as the module reads it, its marker line first
  std::size_t languageEntries = 0;
  bool rightToLeft = false;
  std::vector<std::u16string> preload;  // the names, in order
};

// Reads them back from an installer whose archive begins at `archiveStart`:
// the language block with the module's search, and the preload list through a
// field that points behind the module image (where the builder puts the list).
ModuleExtras ReadModuleExtras(const std::string& installer, std::uint64_t archiveStart);

// The names of a --preload value, split as the module splits its list.
std::vector<std::u16string> PreloadNames(const std::string& utf8);

}  // namespace qrxsfx
