// LoadMessageText: fetches each text once (language block first, then the
// built-in table) and keeps it in a cache for the rest of the run.
#include "localisation/message_text.h"

#include <array>
#include <string>
#include <unordered_map>

namespace qrx {
namespace {

constexpr std::size_t kFetchUnits = 2048;
constexpr std::size_t kRingBuffers = 8;
constexpr std::size_t kRingUnits = 1024;

// Trivially destructible, so it can still be read after the cache is gone.
bool g_cacheDestroyed = false;

struct MessageCache {
  // Node-based: a stored text never moves, so returned pointers stay valid.
  std::unordered_map<std::uint32_t, std::u16string> texts;
  ~MessageCache() { g_cacheDestroyed = true; }
};

void FetchText(std::uint32_t id, char16_t* destination, std::size_t capacity) {
  destination[0] = u'\0';
  if (LookUpMessageOverride(id, destination, capacity)) return;
  LoadBuiltInText(id, destination, capacity);
}

// Used only while static objects are destroyed at exit: a ring of buffers,
// each result valid until eight further calls.
const char16_t* FetchUncached(std::uint32_t id) {
  static char16_t ring[kRingBuffers][kRingUnits];
  static std::size_t next = 0;
  char16_t* buffer = ring[next];
  next = (next + 1) % kRingBuffers;
  FetchText(id, buffer, kRingUnits);
  return buffer;
}

}  // namespace

const char16_t* LoadMessageText(std::uint32_t id) {
  if (g_cacheDestroyed) return FetchUncached(id);
  static MessageCache cache;  // thread-safe one-time initialisation
  auto found = cache.texts.find(id);
  if (found != cache.texts.end()) return found->second.c_str();
  std::array<char16_t, kFetchUnits> buffer;
  FetchText(id, buffer.data(), buffer.size());
  return cache.texts.emplace(id, buffer.data()).first->second.c_str();
}

}  // namespace qrx
