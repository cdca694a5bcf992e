// The texts and numbers the main dialog computes: quoting, the progress
// percentage, the default introduction, the first log line, the box texts of
// an inaccessible destination and of the error summary, and the status lines.
// All visible texts come from LoadMessageText.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

// Wraps a text holding a space in double quotes unless it already both begins
// and ends with one.
void QuoteIfSpaced(std::u16string& text);

// 100 when done > total, 0 when total is 0, else done * 100 / total.
int ProgressPercent(std::int64_t done, std::int64_t total);

// Texts 171 (Extract) or 170 (Install), then 172 to 176, each after a space.
std::u16string DefaultIntroText(bool hasSetupCommand);

// "Extracting files to "<destination>" folder", or the temporary-folder line.
std::u16string FirstLogLine(bool tempMode, const std::u16string& destination);

// "\"<destination>\"\n" followed by "folder is not accessible".
std::u16string BadFolderText(const std::u16string& destination);

// The closing summary after error lines, chosen by the exit code.
std::u16string ErrorSummaryText(std::uint32_t exitCode, bool sharingViolationSeen);

// "Extracting <name>" or "Skipping <name>".
std::u16string EntryStatusText(const std::u16string& name, bool skipping);

// "Extracting from <last component of the volume>"; the testing letter "T"
// has no text.
std::u16string ArchiveStatusText(char16_t mode, const std::u16string& volumePath);

// A name as a log line shows it: names of more than 300 units keep their
// first 200 and last 97 units with "..." between, so that a hostile name
// cannot flood the log.
std::u16string ShortenedForLog(const std::u16string& name);

}  // namespace qrx
