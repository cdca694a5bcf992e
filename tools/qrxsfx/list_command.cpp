// qrxsfx list setup.exe: the members as the module's engine reads them from
// the central directory, one line each.
#include <cinttypes>
#include <cstdio>

#include "engine/entry_record.h"
#include "engine/zip_format.h"
#include "foundation/text_convert.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/civil_time.h"
#include "qrxsfx/command_arguments.h"

namespace qrxsfx {
namespace {

// 134774 days of 86400 seconds, the distance between the engine's time origin and the Unix one.
constexpr std::uint64_t kSecondsTo1970 = 11644473600ull;

std::string MethodName(const qrx::EntryRecord& e) {
  using namespace qrx::zip;
  std::string method = e.method == kMethodStored     ? "Stored"
                       : e.method == kMethodDeflate   ? "Deflate"
                       : e.method == kMethodDeflate64 ? "Deflate64"
                       : e.method == kMethodLzma      ? "LZMA"
                                                      : "Method " + std::to_string(e.method);
  if (e.aes.present) return "AES-" + std::to_string(64 + 64 * e.aes.strength) + " " + method;
  if (e.flags & qrx::kEntryEncrypted) return "ZipCrypto " + method;
  return method;
}

std::string TimeText(std::uint64_t engineTime) {
  if (engineTime == 0) return "-";
  const CivilTime t = UtcCivilTime(static_cast<std::int64_t>(engineTime / 1000000000ull) -
                                   static_cast<std::int64_t>(kSecondsTo1970));
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u", static_cast<long long>(t.year), t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

}  // namespace

int RunList(const std::vector<std::string>& args) {
  const CommandArguments a(args, {}, {});
  if (!a.Ok()) return Failure(a.Error());
  if (a.Operands().size() != 1) return Failure("list takes one installer");
  if (!CheckReadable(a.Operands()[0])) return kExitErrors;
  const ArchiveMap map = ReadArchiveMap(a.Operands()[0]);
  for (const std::string& line : map.lines) std::fprintf(stderr, "%s: %s\n", a.Operands()[0].c_str(), line.c_str());
  if (map.locateResult != 0) return Failure(a.Operands()[0] + ": the module finds no usable archive in it");
  std::printf("%14s %14s  %-16s %-19s  %s\n", "Size", "Packed", "Method", "Modified (UTC)", "Name");
  for (const qrx::EntryRecord& e : map.entries) {
    std::string name = qrx::WideToUtf8(e.name);
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    std::printf("%14" PRId64 " %14" PRId64 "  %-16s %-19s  %s\n", e.size, e.packedSize, MethodName(e).c_str(),
                TimeText(e.modifiedTime).c_str(), name.c_str());
  }
  std::printf("%zu members\n", map.entries.size());
  return map.directoryComplete ? kExitClean : Failure(a.Operands()[0] + ": the central directory ends early");
}

}  // namespace qrxsfx
