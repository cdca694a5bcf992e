// Dialog control helpers and the folder picker.
#include "installer/dialog_controls_win32.h"

#include <shlobj.h>

#include <vector>

#include "foundation/com_ref_win32.h"
#include "foundation/message_box_win32.h"
#include "foundation/path_item_list.h"
#include "foundation/text_win32_cast.h"
#include "installer/run_log.h"
#include "localisation/dialog_localizer_win32.h"
#include "localisation/message_text.h"
#include "session/sfx_session.h"

namespace qrx {

// Reads and writes control texts, shows message boxes and runs the shell's folder picker,
// converting between the program's UTF-16 strings and the wide strings of Win32. Apart from the
// session's unattended flag, which decides whether a box is shown or answered from its style, the
// helpers share no state.
std::u16string GetWindowString(HWND window) {
  if (!window) return u"";
  int length = GetWindowTextLengthW(window);
  // The extra unit holds the terminator, which GetWindowTextW counts in its limit; an empty text
  // thus still yields a valid, empty string.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, buffer.data(), length + 1);
  return AsU16(buffer.data());
}

std::u16string GetDlgItemString(HWND window, int id) { return GetWindowString(GetDlgItem(window, id)); }

void SetDlgItemString(HWND window, int id, const std::u16string& text) {
  SetDlgItemTextW(window, id, AsWide(text.c_str()));
}

const wchar_t* MessageTextW(UINT id) { return AsWide(LoadMessageText(id)); }

int ShowBoxOrLog(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style) {
  if (!Session().unattended) {
    return ShowMessageBox(owner, AsWide(text.c_str()), AsWide(caption.c_str()), style | MessageBoxReadingFlags());
  }
  WriteRunLog(text);
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

bool BrowseForFolder(HWND owner, const std::u16string& title, std::u16string& path) {
  ComRef<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.Out()))) allocator.DropFailed();
  if (!allocator) return false;
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = AsWide(title.c_str());
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bool chosen = false;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
    chosen = PathFromItemList(list, path);
    allocator->Free(list);
  }
  return chosen;
}

}  // namespace qrx
