#include "installer/plain_rendering_win32.h"

#include <richedit.h>

#include "foundation/text_win32_cast.h"
#include "installer/html_text.h"

namespace qrx {
namespace {

// The margin inside the box, in dialog units: left and right, and top.
constexpr int kMarginX = 3;
constexpr int kMarginY = 2;
constexpr int kClassNameUnits = 32;

bool IsRichEdit(HWND box) {
  wchar_t className[kClassNameUnits] = {};
  GetClassNameW(box, className, kClassNameUnits);
  return lstrcmpiW(className, RICHEDIT_CLASSW) == 0;
}

// Text starts a little inside the border instead of right at it.
void SetInnerMargin(HWND box) {
  RECT margin{0, 0, kMarginX, kMarginY};
  MapDialogRect(GetParent(box), &margin);
  RECT area{};
  GetClientRect(box, &area);
  area.left += margin.right;
  area.right -= margin.right;
  area.top += margin.bottom;
  if (area.right > area.left) SendMessageW(box, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
}

void SetSelectionBold(HWND box, bool bold) {
  CHARFORMATW format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD;
  format.dwEffects = bold ? CFE_BOLD : 0;
  SendMessageW(box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void Insert(HWND box, const std::u16string& text) {
  SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWide(text.c_str())));
}

}  // namespace

void ShowPlainRendering(HWND box, const std::u16string& text) {
  if (!IsRichEdit(box)) {
    SetWindowTextW(box, AsWide(HtmlToPlainText(text).c_str()));
    return;
  }
  SetWindowTextW(box, L"");
  SetInnerMargin(box);
  bool first = true;
  for (const TextLine& line : HtmlToTextLines(text)) {
    if (!first) {
      SetSelectionBold(box, false);
      Insert(box, u"\r\n");
    }
    first = false;
    for (const TextRun& run : line) {
      SetSelectionBold(box, run.bold);
      Insert(box, run.text);
    }
  }
  SetSelectionBold(box, false);
  // Shown from its first line, nothing selected.
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
}

}  // namespace qrx
