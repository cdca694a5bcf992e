// The patterns are stored masked and unmasked through a volatile byte, so the
// compiler cannot fold them back into plain constants that the search would
// then find inside the module's own code or data.
#include "localisation/language_markers.h"

namespace qrx {
namespace {

constexpr std::uint8_t kMask = 0xA5;

template <std::size_t N>
constexpr std::array<std::uint8_t, N - 1> Masked(const char (&text)[N]) {
  std::array<std::uint8_t, N - 1> out{};
  for (std::size_t i = 0; i + 1 < N; ++i) out[i] = static_cast<std::uint8_t>(text[i]) ^ kMask;
  return out;
}

// Only these masked forms are stored in the module.
constexpr auto kMaskedByteMarker = Masked("***messages**");
constexpr auto kMaskedStop = Masked("Qrx!\x1A\x07");
static_assert(kMaskedByteMarker.size() == kByteMarkerSize);
static_assert(kMaskedStop.size() == kStopSignatureSize);

// Read at run time: the unmasking cannot be evaluated by the compiler.
volatile std::uint8_t g_mask = kMask;

template <std::size_t N>
std::array<std::uint8_t, N> Unmasked(const std::array<std::uint8_t, N>& masked) {
  const std::uint8_t mask = g_mask;
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = masked[i] ^ mask;
  return out;
}

LanguageMarkers Build() {
  LanguageMarkers markers{};
  markers.byte_marker = Unmasked(kMaskedByteMarker);
  for (std::size_t i = 0; i < kByteMarkerSize; ++i) {
    markers.wide_marker[2 * i] = markers.byte_marker[i];  // little-endian units, high bytes zero
    markers.wide_marker[2 * i + 1] = 0;
  }
  markers.stop_signature = Unmasked(kMaskedStop);
  return markers;
}

}  // namespace

const LanguageMarkers& Markers() {
  static const LanguageMarkers markers = Build();
  return markers;
}

}  // namespace qrx
