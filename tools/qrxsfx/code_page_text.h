// Conversions between UTF-8 and a Windows ANSI code page for the script: by
// iconv's tables on Linux (code_page_text_posix.cpp), by the system's on
// Windows (code_page_text_win32.cpp). Code page 1252 never comes here: it
// has the module's own table.
#pragma once

#include <string>
#include <string_view>

namespace qrxsfx {

// Appends the bytes of one character (`utf8`) in `codePage`; false, appending
// nothing, when the code page has no exact counterpart for it.
bool EncodeInCodePage(unsigned codePage, std::string_view utf8, std::string& out);

// `bytes` of `codePage` as UTF-8; false when they do not convert.
bool DecodeCodePage(unsigned codePage, std::string_view bytes, std::string& utf8);

}  // namespace qrxsfx
