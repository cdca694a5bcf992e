// The destination probe: folders, current directory and a probe file.
#include "installer/destination_probe.h"

#include <windows.h>

#include "foundation/disk_file.h"
#include "foundation/file_attributes.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/text_number.h"

namespace qrx {
namespace {

constexpr char16_t kProbePrefix[] = u"__tmp_qrx_sfx_access_check_";
constexpr std::uint32_t kProbeMode = 0x11;

// Creates every missing folder of `path`, parents first. False when the last
// folder was not created (it may already exist); GetLastError tells why.
bool CreateFolderChain(const std::u16string& path) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != u'\\' && path[i] != u'/') continue;
    std::u16string parent = path.substr(0, i);
    if (parent.size() <= 2 || FileAttributesOf(parent) != kInvalidFileAttributes) continue;
    CreateFolder(parent, false, 0);
  }
  std::u16string last = path;
  while (last.size() > 3 && (last.back() == u'\\' || last.back() == u'/')) last.pop_back();
  if (FileAttributesOf(last) != kInvalidFileAttributes) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  return CreateFolder(last, false, 0) == kFolderCreated;
}

}  // namespace

DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) {
  DestinationProbe probe;
  if (!CreateFolderChain(destination)) {
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED) probe.need_admin = true;
  }
  if (destination.empty() || !ChangeDirectory(destination)) {
    if (GetLastError() == ERROR_ACCESS_DENIED) probe.need_admin = true;
    return probe;
  }
  if (elevatedChild) {
    probe.usable = true;
    probe.need_admin = false;
    return probe;
  }
  DiskFile file;  // destroyed unclosed: the probe file is deleted again
  probe.usable = file.Create(kProbePrefix + UIntToText(GetTickCount()), kProbeMode);
  if (!probe.usable && GetLastError() == ERROR_ACCESS_DENIED) probe.need_admin = true;
  return probe;
}

}  // namespace qrx
