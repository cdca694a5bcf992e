// Arbitrary bytes as an uninstall record. Whatever the reader accepts names
// only paths inside the destination or shortcuts below the given folders,
// and writing it again reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installer/uninstall_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::u16string> kFolders = {u"C:\\Users\\u\\Desktop", u"C:\\ProgramData\\Start Menu"};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qrx::RecordReading reading = qrx::ReadUninstallRecord(bytes, kFolders);
  if (!reading.ok) return 0;
  const qrx::UninstallRecord& record = reading.record;
  for (const qrx::RecordedFile& file : record.files) {
    if (!qrx::IsContainedRelativePath(file.path) || file.size < 0) __builtin_trap();
  }
  for (const std::u16string& folder : record.folders) {
    if (!qrx::IsContainedRelativePath(folder)) __builtin_trap();
  }
  for (const qrx::RecordedFile& shortcut : record.shortcuts) {
    if (!qrx::LiesBelowFolder(shortcut.path, kFolders[0]) && !qrx::LiesBelowFolder(shortcut.path, kFolders[1])) {
      __builtin_trap();
    }
  }
  const qrx::RecordReading again = qrx::ReadUninstallRecord(qrx::WriteUninstallRecord(record), kFolders);
  if (!again.ok || again.record.files.size() != record.files.size() ||
      again.record.folders != record.folders || again.record.shortcuts.size() != record.shortcuts.size() ||
      again.record.app_id != record.app_id || again.record.scope != record.scope) {
    __builtin_trap();
  }
  return 0;
}
