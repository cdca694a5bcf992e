// The byte patterns the language-block search looks for in the module's own
// file: the marker in its byte and UTF-16 forms, and the stop signature that
// ends the search. The search runs over the module itself, so these patterns
// must never appear in it as data: they are assembled at run time from a
// masked form (see language_markers.cpp), and a test scans the built module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qrx {

constexpr std::size_t kByteMarkerSize = 13;                  // "***messages**"
constexpr std::size_t kWideMarkerSize = 2 * kByteMarkerSize; // the same as UTF-16LE units
constexpr std::size_t kStopSignatureSize = 6;                // "Qrx!" 0x1A 0x07

struct LanguageMarkers {
  std::array<std::uint8_t, kByteMarkerSize> byte_marker;
  std::array<std::uint8_t, kWideMarkerSize> wide_marker;
  std::array<std::uint8_t, kStopSignatureSize> stop_signature;
};

// Built on first use and kept for the run.
const LanguageMarkers& Markers();

}  // namespace qrx
