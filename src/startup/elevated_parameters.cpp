// The elevated instance's parameters.
#include "startup/elevated_parameters.h"

#include "foundation/text_number.h"

namespace qrx {
namespace {

// The quotes enclose the name as well as the value, so a value with spaces stays one token: -d
// with C:\My "X" becomes "-dC:\My ""X""".
void AppendQuotedSwitch(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  out += u'"';
  out += name;
  for (char16_t c : value) {
    if (c == u'"') out += u'"';  // a doubled quote is one literal quote, even inside quotes
    out += c;
  }
  out += u'"';
}

}  // namespace

std::u16string ElevatedParameters(std::uint32_t pid, std::u16string_view destination,
                                  std::u16string_view setupParameters, bool unattended,
                                  std::u16string_view logFile, bool installerFamilyCodes) {
  std::u16string out = u"-el" + UIntToText(pid) + u" -s2 ";
  AppendQuotedSwitch(out, u"-d", destination);
  out += u' ';
  AppendQuotedSwitch(out, u"-sp", setupParameters);
  if (unattended) out += u" -sq";
  if (installerFamilyCodes) out += u" -sm";
  if (!logFile.empty()) {
    out += u' ';
    AppendQuotedSwitch(out, u"-sl", logFile);
  }
  return out;
}

}  // namespace qrx
