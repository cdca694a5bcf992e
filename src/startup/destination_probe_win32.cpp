// The destination probe: folders, current directory and a probe file.
#include "startup/destination_probe.h"

#include <windows.h>

#include "engine/install_journal.h"
#include "foundation/disk_file.h"
#include "foundation/file_attributes.h"
#include "foundation/path_system.h"
#include "foundation/text_number.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr char16_t kProbePrefix[] = u"__tmp_qrx_sfx_access_check_";
constexpr std::uint32_t kProbeMode = 0x11;

// One folder; a folder it creates joins the run's install journal, so that
// a failed run removes it again.
int CreateJournalledFolder(const std::u16string& folder) {
  const int created = CreateFolder(folder, false, 0);
  if (created == kFolderCreated) Session().install_journal.RecordCreatedFolder(FullPathName(folder));
  return created;
}

// Creates every missing folder of `path`, parents first. False when the last
// folder was not created (it may already exist); GetLastError tells why.
bool CreateFolderChain(const std::u16string& path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != u'\\' && path[i] != u'/') continue;
    std::u16string parent = path.substr(0, i);
    if (parent.size() <= 2 || FileAttributesOf(parent) != kInvalidFileAttributes) continue;
    CreateJournalledFolder(parent);
  }
  std::u16string last = path;
  while (last.size() > 3 && (last.back() == u'\\' || last.back() == u'/')) last.pop_back();
  if (FileAttributesOf(last) != kInvalidFileAttributes) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  return CreateJournalledFolder(last) == kFolderCreated;
}

bool IsAccessDenied() { return GetLastError() == ERROR_ACCESS_DENIED; }

}  // namespace

DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) {
  DestinationProbe probe;
  // An empty destination cannot be entered; administrator rights would not change that.
  if (destination.empty()) return probe;
  bool accessDenied = false;
  if (!CreateFolderChain(destination)) accessDenied = IsAccessDenied() || GetLastError() == ERROR_PATH_NOT_FOUND;
  if (!ChangeDirectory(destination)) {
    probe.need_admin = !elevatedChild && (accessDenied || IsAccessDenied());
    return probe;
  }
  if (elevatedChild) {
    probe.usable = true;
    return probe;
  }
  DiskFile file;  // destroyed unclosed: the probe file is deleted again
  probe.usable = file.Create(kProbePrefix + UIntToText(GetTickCount()), kProbeMode);
  probe.need_admin = accessDenied || (!probe.usable && IsAccessDenied());
  return probe;
}

}  // namespace qrx
