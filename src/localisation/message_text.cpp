// LoadMessageText: fetches each text once (language block first, then the
// built-in table) and keeps it for the rest of the run.
#include "localisation/message_text.h"

#include <array>
#include <string>

#include "foundation/text_format.h"

namespace qrx {
namespace {

constexpr std::size_t kFetchUnits = 2048;

// One fetched text. The nodes form a list that is never freed: a text never
// moves, and one fetched while static objects are destroyed at exit stays
// valid as well. A run fetches a few dozen texts, so a list is searched fast
// enough and costs far less code than a hash table.
struct CachedText {
  const CachedText* next;
  std::uint32_t id;
  std::u16string text;
};

const CachedText* g_cachedTexts = nullptr;

void FetchText(std::uint32_t id, char16_t* destination, std::size_t capacity) {
  destination[0] = u'\0';
  if (LookUpMessageOverride(id, destination, capacity)) return;
  LoadBuiltInText(id, destination, capacity);
}

}  // namespace

const char16_t* LoadMessageText(std::uint32_t id) {
  for (const CachedText* cached = g_cachedTexts; cached; cached = cached->next) {
    if (cached->id == id) return cached->text.c_str();
  }
  std::array<char16_t, kFetchUnits> buffer;
  FetchText(id, buffer.data(), buffer.size());
  g_cachedTexts = new CachedText{g_cachedTexts, id, buffer.data()};
  return g_cachedTexts->text.c_str();
}

std::u16string FormatMessageText(std::uint32_t id, std::u16string_view argument) {
  return FormatText(LoadMessageText(id), argument);
}

}  // namespace qrx
