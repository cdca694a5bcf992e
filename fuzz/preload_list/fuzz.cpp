// Module files with arbitrary preload-list fields and lists: the first eight
// bytes are the field, the rest is the file it points into. The reader must
// never read outside the bytes, and every name the loader would accept must
// survive the tool's encoding unchanged.
#include <cstddef>
#include <cstdint>

#include "foundation/system_dll.h"
#include "startup/preload_list.h"
#include "startup/preload_list_writer.h"

namespace {

void CheckNames(const std::vector<std::u16string>& names, std::size_t units) {
  std::size_t total = 0;
  std::vector<std::u16string> loadable;
  for (const std::u16string& name : names) {
    total += name.size();
    if (qrx::IsBareDllName(name) && name.find(u'"') == std::u16string::npos) loadable.push_back(name);
    if (qrx::IsBareDllName(name) &&
        *qrx::SystemDllPath(u"C:\\Windows\\system32", name) != u"C:\\Windows\\system32\\" + name) {
      __builtin_trap();
    }
  }
  if (total > units) __builtin_trap();
  std::optional<std::vector<std::uint8_t>> encoded = qrx::EncodePreloadList(loadable);
  if (!encoded) return;  // too long for one list
  if (qrx::PreloadListNames(encoded->data(), encoded->size()) != loadable) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < qrx::kPreloadFieldSize) return 0;
  const std::uint8_t* file = data + qrx::kPreloadFieldSize;
  const std::size_t fileSize = size - qrx::kPreloadFieldSize;
  std::optional<std::uint64_t> offset = qrx::PreloadListOffset(reinterpret_cast<const char*>(data));
  if (offset && *offset < fileSize) {
    std::size_t count = fileSize - static_cast<std::size_t>(*offset);
    if (count > qrx::kPreloadListMaxBytes) count = qrx::kPreloadListMaxBytes;
    CheckNames(qrx::PreloadListNames(file + *offset, count), count / 2);
  }
  CheckNames(qrx::PreloadListNames(file, fileSize), fileSize / 2);
  return 0;
}
