// Deflate (ZIP method 8, RFC 1951) and Deflate64 (method 9) decoding of one member,
// through a 64 KiB circular window that doubles as the output buffer. Where the
// input comes from and where flushed output goes is the caller's (InflateHost).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_size.h"

namespace qrx {

struct ExtractionContext;

// Pumping and the cancel test happen once per this many decoded codes.
constexpr std::uint32_t kCodesPerPump = 65536;
// The decoder's working room besides the window (inflate_output.h): its output
// area of four windows with the history behind it and a little slack.
constexpr std::size_t kInflateWorkspaceSize = 5 * kWindowSize + 64;

// Results of Inflate, in the order of their numbers 0 to 3.
enum class InflateResult {
  kOk,        // the member decoded to the end of its final block
  kBadData,   // bad or truncated data, or cancelled
  kBadCode,   // over-subscribed code lengths, or block type 3
  kNoMemory,  // tables could not be allocated
};

// What the decoder needs from the member it decodes.
class InflateHost {
 public:
  // The window: kWindowSize bytes, kept as they are between members so that
  // a distance may reach back into what an earlier member left there.
  virtual std::uint8_t* Window() = 0;
  // kInflateWorkspaceSize bytes the decoder may use as it likes during a member,
  // kept by the host so that they need not be allocated for every member; null
  // when they could not be allocated.
  virtual std::uint8_t* Workspace() = 0;
  // Hands out the next bytes of the member's input as [*next, *end), non-empty;
  // false at the end of the input. The decoder takes all of a piece before asking
  // again, except at its end (GiveBackInput).
  virtual bool NextInput(const std::uint8_t** next, const std::uint8_t** end) = 0;
  // Called once when decoding stops: the bytes of the last piece from `next` on
  // were not needed.
  virtual void GiveBackInput(const std::uint8_t* next) = 0;
  // Output: called with every whole 65,536 bytes of output, in order (at the
  // latest when decoding stops), and, when the member decoded, once more with
  // the rest (possibly none). The bytes stay valid during the call only.
  virtual void FlushOutput(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual void OnProgress() = 0;         // after each block
  virtual void OnPumpMessages() = 0;     // every kCodesPerPump codes, before the cancel test
  virtual bool IsCancelRequested() = 0;  // after each block and every kCodesPerPump codes

 protected:
  ~InflateHost() = default;
};

// Decodes one member; a cancel ends with kBadData. The fixed-code tables stay
// cached until ReleaseFixedTables (inflate_tables.h).
InflateResult Inflate(InflateHost& host, bool isDeflate64);

// Decodes the engine's current member: input from the member's input (already
// limited to the member, decrypted when it is encrypted), the window
// ctx.storeWindow, output to FlushOutput, progress, pumping and cancel through
// ctx.callbacks. The first call of a run hangs the release of the cached fixed
// tables on ctx.decoderState.
InflateResult Inflate(ExtractionContext& ctx, bool isDeflate64);

}  // namespace qrx
