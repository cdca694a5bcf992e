// Deleting a folder with everything in it through the shell: no recycle bin,
// no progress window, no confirmation. In the unattended mode the shell's box
// about a file it cannot delete (Retry, Skip, Cancel) must not appear either;
// the delete then stops at that file and nothing is reported.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace qrx {

FILEOP_FLAGS ShellDeleteFlags(bool unattended);

// `path` is one name; the shell's list ending is added here.
void DeleteFolderTreeWithShell(const std::u16string& path, HWND owner, bool unattended);

}  // namespace qrx
