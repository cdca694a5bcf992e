// Log lines and the texts of the log's head and end.
#include "installer/run_log.h"

#include <algorithm>
#include <utility>

#include "foundation/path_name.h"
#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"
#include "foundation/text_number.h"
#include "foundation/text_tokenize.h"
#include "resources/version.h"

namespace qrx {
namespace {

// `value` in decimal, zero-padded to `width` digits (more when it needs them).
// The C library's formatter would bring its floating-point code into the module.
void AppendPadded(std::string& out, int value, std::size_t width) {
  const std::u16string digits = UIntToText(static_cast<std::uint32_t>(value < 0 ? 0 : value));
  if (digits.size() < width) out.append(width - digits.size(), '0');
  for (const char16_t digit : digits) out += static_cast<char>(digit);
}

}  // namespace

std::string FormatRunLogLines(const LogTime& t, std::u16string_view text) {
  std::string stamp;
  AppendPadded(stamp, t.year, 4);
  const std::pair<char, int> fields[] = {{'-', t.month},  {'-', t.day},    {' ', t.hour},
                                         {':', t.minute}, {':', t.second}};
  for (const auto& [separator, value] : fields) {
    stamp += separator;
    AppendPadded(stamp, value, 2);
  }
  stamp += '.';
  AppendPadded(stamp, t.millisecond, 3);
  stamp += "  ";
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) {
      out += stamp;
      WideToUtf8(text.substr(start, end - start), out);
      out += "\r\n";
    }
    start = end + 1;
  }
  return out;
}

std::string_view ExitCodeMeaning(std::uint32_t code) {
  switch (code) {
    case 0: return "installed without error";
    case 1: return "installed with a warning (see the lines above)";
    case 2: return "a fatal error";
    case 3: return "damaged data: a checksum mismatch or a corrupt archive";
    case 5: return "a file could not be written";
    case 6: return "a file could not be opened";
    case 7: return "bad internal parameters";
    case 8: return "not enough memory";
    case 9: return "a file could not be created";
    case 10: return "no file was installed";
    case 12: return "a read error";
    case 255: return "cancelled";
    case 740: return "administrator rights are needed: run the installer elevated";
    case 112: return "the disk is full";
    case 1602: return "cancelled";
    case 1603: return "the installation failed";
    case 3010: return "installed; a restart is needed to finish";
    default: return {};
  }
}

std::u16string ExitCodeLogText(std::uint32_t code, bool fromSetupProgram) {
  std::u16string text = u"exit code ";
  text += UIntToText(code);
  const std::string_view meaning = fromSetupProgram ? "the setup program's (SetupCode)" : ExitCodeMeaning(code);
  if (!meaning.empty()) {
    text += u": ";
    for (const char c : meaning) text += static_cast<char16_t>(c);
  }
  return text;
}

std::u16string MaskedCommandLine(std::u16string_view line) {
  const std::u16string whole(line);
  std::u16string out;
  std::size_t position = 0;
  std::size_t copiedUpTo = 0;
  std::u16string token;
  for (int index = 0;; ++index) {
    const std::size_t blanksStart = position;
    if (!NextCommandLineToken(whole, position, token)) break;
    const bool isPassword = index > 0 && IsPasswordSwitchToken(token);
    if (isPassword) {
      out.append(whole, copiedUpTo, blanksStart - copiedUpTo);
      out.append(u" ").append(token, 0, 2).append(u"***");
      copiedUpTo = position;
    }
  }
  // The password's plain copy is wiped with the token's buffer.
  std::fill(token.begin(), token.end(), u'\0');
  out.append(whole, copiedUpTo, std::u16string::npos);
  return out;
}

std::vector<std::u16string> RunLogHeader(std::u16string_view commandLine, bool elevated) {
  std::vector<std::u16string> lines(3);
  Utf8ToWide(QRX_VERSION_TEXT, lines[0]);
  lines[0].insert(0, u"Quorix SFX ");
  lines[1] = u"command line: ";
  lines[1] += MaskedCommandLine(commandLine);
  lines[2] = elevated ? u"elevated: yes" : u"elevated: no";
  return lines;
}

std::u16string AutomaticLogName(std::u16string_view tempFolder, std::u16string_view modulePath) {
  std::u16string name(NamePart(modulePath));
  if (name.size() >= 4 && EqualsAsciiNoCase(std::u16string_view(name).substr(name.size() - 4), u".exe")) {
    name.resize(name.size() - 4);
  }
  name += u".log";
  return JoinPath(tempFolder, name);
}

}  // namespace qrx
