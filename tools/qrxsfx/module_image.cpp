// The placement functions come from the module's sources (localisation and
// start-up), so the tool writes exactly what the module reads.
#include "qrxsfx/module_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/text_convert.h"
#include "foundation/text_tokenize.h"
#include "localisation/language_block_parser.h"
#include "localisation/language_block_search.h"
#include "localisation/language_block_writer.h"
#include "localisation/language_markers.h"
#include "startup/preload_list.h"
#include "qrxsfx/tool_platform.h"
#include "startup/preload_list_writer.h"

namespace qrxsfx {

// The order of steps matters: the field is found first, the language block or stop signature is
// appended next, and the list goes last, because its offset is known only once everything in front
// of it is in place. A false return can come after the append, so the image may already have grown
// by then.
bool PlaceModuleExtras(std::vector<std::uint8_t>& image, const std::optional<std::vector<std::uint8_t>>& language,
                       const std::vector<std::u16string>& preload, std::string& error) {
  std::optional<std::size_t> field;
  // Searched before anything is appended, so that digits in a language text cannot be taken for
  // the field. Without names the field is not looked for, and a module lacking it is accepted.
  if (!preload.empty() && !(field = qrx::FindPreloadField(image))) {
    error = "the module has no unused preload-list field";
    return false;
  }
  const qrx::PlacementResult placed =
      language ? qrx::AppendLanguageBlock(image, *language) : qrx::AppendLanguageSearchStop(image);
  if (!placed.ok) {
    error = placed.problem;
    return false;
  }
  if (preload.empty()) return true;
  // Encoded before the field is written, so a refused name leaves the field as it was.
  const std::optional<std::vector<std::uint8_t>> list = qrx::EncodePreloadList(preload);
  if (!list) {
    error = "the preload list takes bare DLL names without quotes (\"a.dll b.dll\"), at most " +
            std::to_string(qrx::kPreloadListMaxBytes) + " bytes in all";
    return false;
  }
  // The list will start exactly where the image ends now, so nothing may be appended between this
  // call and the insert below. With 500000 bytes so far, the field receives 500000 and the list's
  // first byte lands at that index.
  if (!qrx::WritePreloadField(image, *field, image.size())) {
    error = "the module is too large for the preload-list field";
    return false;
  }
  image.insert(image.end(), list->begin(), list->end());
  return true;
}

namespace {

// The list's offset from the first place in `image` where the preload field,
// written as decimal digits and zero bytes, holds a number from `from` to
// `to` (behind the module image, in front of the archive).
std::optional<std::uint64_t> PreloadListIn(const std::vector<std::uint8_t>& image, std::uint64_t from, std::uint64_t to) {
  // The addition on the left keeps the bound from wrapping when the image is shorter than the
  // field; the loop then does not run.
  for (std::size_t i = 0; i + qrx::kPreloadFieldSize <= image.size(); ++i) {
    if (image[i] < '1' || image[i] > '9') continue;
    std::size_t digits = 1;
    while (digits < qrx::kPreloadFieldSize && image[i + digits] >= '0' && image[i + digits] <= '9') ++digits;
    // Only zero bytes may follow the digits up to the field's end. Digits that fill the whole
    // field leave an empty range here, which passes.
    if (!std::all_of(image.begin() + static_cast<std::ptrdiff_t>(i + digits),
                     image.begin() + static_cast<std::ptrdiff_t>(i + qrx::kPreloadFieldSize),
                     [](std::uint8_t b) { return b == 0; })) {
      continue;
    }
    const std::optional<std::uint64_t> offset = qrx::PreloadListOffset(reinterpret_cast<const char*>(&image[i]));
    // An offset equal to `to` is refused, since no byte of a list would be left there. A number
    // outside the range does not end the search.
    if (offset && *offset >= from && *offset < to) return offset;
  }
  return std::nullopt;
}

}  // namespace

ModuleExtras ReadModuleExtras(const std::string& installer, std::uint64_t archiveStart) {
  ModuleExtras extras;
  // Opened at its end so that tellg gives the length. A file that does not open counts as length 0
  // and leads to an empty image.
  std::ifstream in(FsPath(installer), std::ios::binary | std::ios::ate);
  // A hostile archive may claim to start far beyond the file's end.
  const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  in.seekg(0);
  std::vector<std::uint8_t> image(
      static_cast<std::size_t>(std::min<std::uint64_t>(archiveStart, static_cast<std::uint64_t>(std::max<std::streamoff>(length, 0)))));
  in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  image.resize(static_cast<std::size_t>(in.gcount()));
  // Serves the search from memory with the short counts of a file read: with 100 bytes held, 32
  // bytes asked for at position 90 return 10, and a position at or past the end returns 0.
  const qrx::ReadAtFunction read = [&image](std::uint64_t position, std::uint8_t* buffer, std::size_t size) {
    if (position >= image.size()) return std::size_t{0};
    const std::size_t count = std::min<std::size_t>(size, image.size() - position);
    std::memcpy(buffer, image.data() + position, count);
    return count;
  };
  // The module image ends where the language block (or the stop signature) begins.
  std::uint64_t imageEnd = 0;
  if (const std::optional<qrx::LanguageBlockPlace> place = qrx::FindLanguageBlock(read)) {
    extras.hasLanguage = true;
    extras.languageText = qrx::ReadLanguageText(read, *place);
    const qrx::ParsedLanguage parsed = qrx::ParseLanguageText(extras.languageText);
    extras.languageEntries = parsed.entries.size();
    extras.rightToLeft = parsed.is_rtl;
    imageEnd = place->start;
  } else {
    const auto& stop = qrx::Markers().stop_signature;
    auto found = std::search(image.begin(), image.end(), stop.begin(), stop.end());
    // With neither a block nor a stop signature the module's end is unknown, so no preload offset
    // could be checked and the extras stay empty.
    if (found == image.end()) return extras;
    imageEnd = static_cast<std::uint64_t>(found - image.begin());
  }
  if (const std::optional<std::uint64_t> list = PreloadListIn(image, imageEnd, image.size())) {
    // The image was cut at archiveStart, so the bytes handed over end before the archive.
    extras.preload = qrx::PreloadListNames(image.data() + *list, image.size() - static_cast<std::size_t>(*list));
  }
  return extras;
}

std::vector<std::u16string> PreloadNames(const std::string& utf8) {
  std::u16string wide;
  qrx::Utf8ToWide(utf8, wide);
  std::vector<std::u16string> names;
  std::size_t position = 0;
  std::u16string name;
  while (qrx::NextCommandLineToken(wide, position, name)) names.push_back(name);
  return names;
}

}  // namespace qrxsfx
