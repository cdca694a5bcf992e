// Writing and reading the uninstall record.
#include "installer/uninstall_record.h"

#include <cstdint>

#include "foundation/crc32.h"
#include "foundation/path_safe.h"
#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"
#include "installer/app_registration.h"

namespace qrx {
namespace {

constexpr std::string_view kHeader = "QRXSFX-UNINSTALL 1";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool SamePathNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsSeparator(a[i]) && IsSeparator(b[i])) continue;
    if (a[i] < 128 && b[i] < 128 ? UpperChar(a[i]) != UpperChar(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

bool IsForbiddenUnit(char16_t c) {
  return c < 32 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

bool IsContainedComponent(std::u16string_view part) {
  if (part.empty() || part.back() == u'.' || part.back() == u' ') return false;  // also "." and ".."
  for (char16_t c : part) {
    if (IsForbiddenUnit(c)) return false;
  }
  return !IsDeviceName(part);
}

void AppendLine(std::string& out, std::string_view keyword, std::string_view rest) {
  out.append(keyword);
  if (!rest.empty()) {
    out += ' ';
    out.append(rest);
  }
  out += '\n';
}

void AppendDecimal(std::string& out, std::uint64_t value) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

std::string SizedPath(const RecordedFile& file) {
  std::string line;
  if (file.size < 0) line += '-';
  AppendDecimal(line, file.size < 0 ? 0 - static_cast<std::uint64_t>(file.size) : static_cast<std::uint64_t>(file.size));
  line += ' ';
  AppendDecimal(line, file.modified);
  line += ' ';
  WideToUtf8(file.path, line);
  return line;
}

// ---- Reading ---------------------------------------------------------------

class RecordParser {
 public:
  RecordParser(std::string_view bytes, const std::vector<std::u16string>& shortcutFolders)
      : bytes_(bytes), shortcutFolders_(shortcutFolders) {}

  RecordReading Parse() {
    if (bytes_.size() > kUninstallRecordLimit) return {};
    std::size_t position = 0;
    bool ended = false;
    for (std::size_t number = 1; position < bytes_.size(); ++number) {
      const std::size_t lineEnd = bytes_.find('\n', position);
      if (ended || lineEnd == std::string_view::npos) return Fail(number);
      const std::string_view line = bytes_.substr(position, lineEnd - position);
      const std::size_t lineStart = position;
      position = lineEnd + 1;
      const bool good = number == 1 ? line == kHeader : ReadItem(line, lineStart, ended);
      if (!good) return Fail(number);
    }
    if (!ended || !seenApp_ || !seenScope_) return Fail(0);
    return RecordReading{true, std::move(record_), 0};
  }

 private:
  static RecordReading Fail(std::size_t line) {
    RecordReading failed;
    failed.failed_line = line;
    return failed;
  }

  static std::string_view Word(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
  }

  // Decimal digits without a leading zero, within `limit`.
  static bool ReadNumber(std::string_view word, std::uint64_t limit, std::uint64_t& value) {
    if (word.empty() || word.size() > 20 || (word.size() > 1 && word[0] == '0')) return false;
    value = 0;
    for (char c : word) {
      if (c < '0' || c > '9') return false;
      const unsigned digit = static_cast<unsigned>(c - '0');
      if (value > (limit - digit) / 10) return false;
      value = value * 10 + digit;
    }
    return true;
  }

  // Exactly eight hexadecimal digits, either case.
  static bool ReadCrc(std::string_view word, std::uint32_t& value) {
    if (word.size() != 8) return false;
    value = 0;
    for (char c : word) {
      unsigned digit;
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      else return false;
      value = value << 4 | digit;
    }
    return true;
  }

  static bool ReadText(std::string_view bytes, std::u16string& text) {
    return IsValidUtf8(bytes.data(), bytes.size()) && Utf8ToWide(bytes, text) && !text.empty();
  }

  static bool ReadSized(std::string_view rest, RecordedFile& file) {
    std::uint64_t size = 0;
    if (!ReadNumber(Word(rest), INT64_MAX, size)) return false;
    file.size = static_cast<std::int64_t>(size);
    return ReadNumber(Word(rest), UINT64_MAX, file.modified) && ReadText(rest, file.path);
  }

  bool IsMadeShortcut(std::u16string_view path) const {
    if (path.size() < 5 || !SamePathNoCase(path.substr(path.size() - 4), u".lnk")) return false;
    for (const std::u16string& folder : shortcutFolders_) {
      if (LiesBelowFolder(path, folder)) return true;
    }
    return false;
  }

  bool ReadItem(std::string_view line, std::size_t lineStart, bool& ended) {
    std::string_view rest = line;
    const std::string_view keyword = Word(rest);
    if (keyword == "end") {
      std::uint32_t stored = 0;
      if (!ReadCrc(rest, stored)) return false;
      ended = true;
      return (Crc32Update(0xFFFFFFFFu, bytes_.data(), lineStart) ^ 0xFFFFFFFFu) == stored;
    }
    if (keyword == "app") {
      if (seenApp_ || !ReadText(rest, record_.app_id) || !IsValidAppId(record_.app_id)) return false;
      return seenApp_ = true;
    }
    if (keyword == "scope") {
      if (seenScope_) return false;
      if (rest == "user") record_.scope = InstallScope::User;
      else if (rest == "machine") record_.scope = InstallScope::Machine;
      else return false;
      return seenScope_ = true;
    }
    if (keyword == "root") {
      if (!rest.empty() || record_.destination_created) return false;
      return record_.destination_created = true;
    }
    if (keyword == "file") {
      RecordedFile file;
      if (!ReadSized(rest, file) || !IsContainedRelativePath(file.path)) return false;
      record_.files.push_back(std::move(file));
      return true;
    }
    if (keyword == "folder") {
      std::u16string path;
      if (!ReadText(rest, path) || !IsContainedRelativePath(path)) return false;
      record_.folders.push_back(std::move(path));
      return true;
    }
    if (keyword == "shortcut") {
      RecordedFile shortcut;
      if (!ReadSized(rest, shortcut) || !IsMadeShortcut(shortcut.path)) return false;
      record_.shortcuts.push_back(std::move(shortcut));
      return true;
    }
    return false;
  }

  const std::string_view bytes_;
  const std::vector<std::u16string>& shortcutFolders_;
  UninstallRecord record_;
  bool seenApp_ = false;
  bool seenScope_ = false;
};

}  // namespace

namespace {

// A later note of the same path (letter case aside) replaces the earlier one.
void NoteOnce(std::vector<RecordedFile>& list, const RecordedFile& entry) {
  for (RecordedFile& known : list) {
    if (SamePathNoCase(known.path, entry.path)) {
      known = entry;
      return;
    }
  }
  list.push_back(entry);
}

}  // namespace

void UninstallRecord::NoteFile(const RecordedFile& file) { NoteOnce(files, file); }

void UninstallRecord::NoteFolder(const std::u16string& path) {
  for (const std::u16string& known : folders) {
    if (SamePathNoCase(known, path)) return;
  }
  folders.push_back(path);
}

void UninstallRecord::NoteShortcut(const RecordedFile& shortcut) { NoteOnce(shortcuts, shortcut); }

std::uint32_t UninstallRecord::EstimatedSizeKiB() const {
  std::uint64_t bytes = 0;
  for (const RecordedFile& file : files) bytes += static_cast<std::uint64_t>(file.size);
  const std::uint64_t kib = (bytes + 1023) / 1024;
  return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kib);
}

std::string WriteUninstallRecord(const UninstallRecord& record) {
  std::string out;
  AppendLine(out, kHeader, {});
  AppendLine(out, "app", WideToUtf8(record.app_id));
  AppendLine(out, "scope", record.scope == InstallScope::User ? "user" : "machine");
  if (record.destination_created) AppendLine(out, "root", {});
  for (const RecordedFile& file : record.files) AppendLine(out, "file", SizedPath(file));
  for (const std::u16string& folder : record.folders) AppendLine(out, "folder", WideToUtf8(folder));
  for (const RecordedFile& shortcut : record.shortcuts) AppendLine(out, "shortcut", SizedPath(shortcut));
  char crc[9];
  const std::uint32_t value = Crc32Update(0xFFFFFFFFu, out.data(), out.size()) ^ 0xFFFFFFFFu;
  for (int i = 0; i < 8; ++i) crc[i] = "0123456789abcdef"[(value >> (28 - 4 * i)) & 0xF];
  crc[8] = '\0';
  AppendLine(out, "end", crc);
  return out;
}

RecordReading ReadUninstallRecord(std::string_view bytes, const std::vector<std::u16string>& shortcutFolders) {
  return RecordParser(bytes, shortcutFolders).Parse();
}

bool IsContainedRelativePath(std::u16string_view path) {
  if (path.empty() || path.size() > 32767) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (!IsContainedComponent(path.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

bool LiesBelowFolder(std::u16string_view path, std::u16string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  if (!SamePathNoCase(path.substr(0, folder.size()), folder) || !IsSeparator(path[folder.size()])) return false;
  return IsContainedRelativePath(path.substr(folder.size() + 1));
}

}  // namespace qrx
