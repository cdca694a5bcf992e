// Windows default sink for runs without a main dialog: no message area, a
// PeekMessage pump and message boxes owned by the window set as its owner.
#include "foundation/message_sink.h"

#include <windows.h>

#include <string>

#include "foundation/message_box_win32.h"

namespace qrx {
namespace {

class Win32DefaultSink final : public MessageSink {
 public:
  HWND owner = nullptr;
  UINT box_flags = 0;

  void AppendErrorLine(std::u16string_view) override {}

  void PumpOneMessage() override {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
    std::u16string t(text), c(caption);
    return ShowMessageBox(owner, reinterpret_cast<const wchar_t*>(t.c_str()),
                          reinterpret_cast<const wchar_t*>(c.c_str()), style | box_flags);
  }
};

Win32DefaultSink& TheDefaultSink() {
  static Win32DefaultSink sink;
  return sink;
}

}  // namespace

MessageSink& DefaultMessageSink() { return TheDefaultSink(); }

void SetDefaultSinkOwner(void* window) { TheDefaultSink().owner = static_cast<HWND>(window); }

void SetDefaultSinkBoxFlags(std::uint32_t flags) { TheDefaultSink().box_flags = flags; }

}  // namespace qrx
