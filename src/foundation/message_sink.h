// Where the error tracker's output goes: the main dialog's message area, its
// message pump and modal boxes owned by the main window. The main dialog
// installs its own sink; tests install one that records what was reported.
// Before any sink is installed a platform default is used (DefaultMessageSink).
#pragma once

#include <cstdint>
#include <string_view>

namespace qrx {

// Box styles and answers, with the values MessageBoxW uses.
constexpr std::uint32_t kBoxOk = 0x00;                    // MB_OK
constexpr std::uint32_t kBoxRetryCancelWarning = 0x35;    // MB_ICONWARNING | MB_RETRYCANCEL
constexpr int kBoxAnswerOk = 1;                           // IDOK
constexpr int kBoxAnswerCancel = 2;                       // IDCANCEL
constexpr int kBoxAnswerRetry = 4;                        // IDRETRY

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Appends one error line (shown in bold) to the message area. `line` holds
  // no line break of its own.
  virtual void AppendErrorLine(std::u16string_view line) = 0;
  // Lets the user interface handle one pending window message, if any.
  virtual void PumpOneMessage() = 0;
  // Shows a modal box owned by the main window and returns the answer
  // (kBoxAnswer*). `style` is one of the kBox* styles; the sink may add
  // reading-order flags of the current language.
  virtual int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) = 0;
};

// A sink that shows nothing: lines are dropped, nothing is pumped and every
// box gets the one answer given (Cancel unless told otherwise).
class QuietMessageSink final : public MessageSink {
 public:
  explicit QuietMessageSink(int boxAnswer = kBoxAnswerCancel) : box_answer_(boxAnswer) {}
  void AppendErrorLine(std::u16string_view) override {}
  void PumpOneMessage() override {}
  int ShowBox(std::u16string_view, std::u16string_view, std::uint32_t) override { return box_answer_; }

 private:
  int box_answer_;
};

// The platform's sink for runs without a main dialog. On Windows: no message
// area (lines are dropped), PeekMessage pumping, MessageBoxW owned by the
// window given to SetDefaultSinkOwner, with the flags of
// SetDefaultSinkBoxFlags. Natively: lines go to standard error,
// nothing is pumped and every box is answered with Cancel (OK for an OK-only
// box).
MessageSink& DefaultMessageSink();

// The owner of the default sink's boxes: a window handle, or null for none
// (the start). Natively there are no windows and the owner is not used.
void SetDefaultSinkOwner(void* window);

// Flags the default sink adds to the style of every box (on Windows the
// reading order of the language in force, which the language block sets when
// it is loaded); 0 until set. Natively not used.
void SetDefaultSinkBoxFlags(std::uint32_t flags);

}  // namespace qrx
