// The script file, written in UTF-8, turned into the bytes of the archive
// comment. The module reads the comment through the ANSI code page of the
// machine it runs on, up to the first zero byte, and only from the last 64 KiB
// of its file; the builder writes code page 1252 (the ANSI code page of
// English and Western European Windows, where ASCII reads the same in every
// code page) and refuses what the module could not read back as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrxsfx {

// The module looks for the end record in the last 65536 bytes of its file; the
// record itself takes 22 of them, and a signature behind the archive more.
constexpr std::size_t kModuleCommentWindow = 65536;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kMaxScriptBytes = kModuleCommentWindow - kEndRecordBytes;

struct ScriptProblem {
  std::size_t line = 0;  // counted from 1, by line feeds (what an editor shows)
  std::string message;
};

struct EncodedScript {
  std::string bytes;                   // the comment, in code page 1252
  std::vector<ScriptProblem> problems; // each one makes the script unusable
};

// Converts a UTF-8 script (a leading byte order mark is dropped). Problems:
// text that is not UTF-8, a character code page 1252 lacks, a control
// character other than tab, CR and LF, and a script longer than kMaxScriptBytes.
EncodedScript EncodeScript(std::string_view utf8);

// What the module's interpreter reads from comment bytes (the ANSI code page
// conversion of the module, up to the first zero byte).
std::u16string ScriptTextOf(std::string_view commentBytes);

}  // namespace qrxsfx
