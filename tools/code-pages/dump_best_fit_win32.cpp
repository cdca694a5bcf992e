// Prints what the system's code-page conversions do, for the native build's
// tables (make-best-fit-tables.py turns the output into C++):
//   "oem B A U"   OEM byte B becomes ANSI byte A (OemToCharBuffA), which
//                 reads as unit U (MultiByteToWideChar with CP_ACP): what the
//                 module makes of a byte of an OEM archive name;
//   "ansi U B"    unit U becomes ANSI byte B (WideCharToMultiByte, best fit),
//                 for every unit that does not come out as the default "?".
// The first line names the code pages: "codepages OEM ANSI".
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("codepages %u %u\n", GetOEMCP(), GetACP());
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    char in = static_cast<char>(b), out = 0;
    OemToCharBuffA(&in, &out, 1);
    wchar_t unit = 0;
    MultiByteToWideChar(CP_ACP, 0, &out, 1, &unit, 1);
    std::printf("oem %02X %02X %04X\n", b, static_cast<unsigned char>(out), static_cast<unsigned>(unit));
  }
  for (unsigned u = 0x80; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;  // a lone surrogate is no character
    const wchar_t unit = static_cast<wchar_t>(u);
    char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, &unit, 1, out, sizeof out, nullptr, &usedDefault);
    if (n == 1 && !usedDefault) std::printf("ansi %04X %02X\n", u, static_cast<unsigned char>(out[0]));
  }
  return 0;
}
