// CreateShortcutFile through IShellLinkW and IPersistFile.
#include "installer/shortcut_file.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  // A copy would release the same reference twice.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  // Meant for an empty holder: a pointer already held would be overwritten without its Release.
  void** Out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace

// Works on one COM object through two interfaces: IShellLinkW takes the properties and
// IPersistFile writes them, so Save has to come last. Each ComRef drops its own reference on every
// return path.
bool CreateShortcutFile(const ShortcutFileRequest& request) {
  ComRef<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out()))) {
    return false;
  }
  ComRef<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return false;
  link->SetPath(AsWide(request.target.c_str()));
  if (!request.description.empty()) link->SetDescription(AsWide(request.description.c_str()));
  link->SetIconLocation(AsWide(request.icon_file.c_str()), 0);
  if (!request.arguments.empty()) link->SetArguments(AsWide(request.arguments.c_str()));
  if (!request.working_folder.empty()) link->SetWorkingDirectory(AsWide(request.working_folder.c_str()));
  // TRUE replaces an existing file and makes this path the object's current file.
  return SUCCEEDED(file->Save(AsWide(request.link.c_str()), TRUE));
}

}  // namespace qrx
