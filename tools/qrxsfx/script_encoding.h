// The script file, written in UTF-8, turned into the bytes of the archive
// comment. The module reads the comment through the ANSI code page of the
// machine it runs on, up to the first zero byte, and only from the last 64 KiB
// of its file; the builder writes the ANSI code page the distributor names,
// 1252 (English and Western European Windows) unless told otherwise, and
// refuses what the module could not read back as written. ASCII reads the
// same in every one of them.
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
  std::string bytes;                   // the comment, in the code page asked for
  std::vector<ScriptProblem> problems; // each one makes the script unusable
};

constexpr unsigned kDefaultCodePage = 1252;

// The ANSI code pages of Windows the builder writes: 874, 932, 936, 949, 950
// and 1250 to 1258.
bool IsWritableCodePage(unsigned codePage);

// Converts a UTF-8 script (a leading byte order mark is dropped). Problems:
// text that is not UTF-8, a character the code page lacks, a control
// character other than tab, CR and LF, and a script longer than kMaxScriptBytes.
EncodedScript EncodeScript(std::string_view utf8, unsigned codePage = kDefaultCodePage);

// What the module's interpreter reads from comment bytes on a Windows whose
// ANSI code page is `codePage` (up to the first zero byte). Code page 1252 is
// the module's own conversion.
std::u16string ScriptTextOf(std::string_view commentBytes, unsigned codePage = kDefaultCodePage);

// The comment bytes again from the text the engine read in the ANSI code
// page of the machine the tool runs on (1252 on Linux, which gives every byte
// a character of its own; the system's on Windows, converted back by the
// system); for reading an installer's script in the code page it was built for.
std::string CommentBytesOf(std::u16string_view textAnsi);

}  // namespace qrxsfx
