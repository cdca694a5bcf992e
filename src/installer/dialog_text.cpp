// Texts of the main dialog.
#include "installer/dialog_text.h"

#include "foundation/exit_codes.h"
#include "foundation/path_name.h"
#include "foundation/text_format.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

// Builds the main dialog's texts from the message table and computes its progress percentage. The
// functions keep no state: the caller's mode, exit code or flag selects a message, and names or
// folders are then inserted or joined to it.
constexpr std::uint32_t kTestingStatusId = 523;  // has no text in this module

}  // namespace

void QuoteIfSpaced(std::u16string& text) {
  if (text.find(u' ') == std::u16string::npos) return;
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return;
  text.insert(0, 1, u'"');
  text += u'"';
}

int ProgressPercent(std::int64_t done, std::int64_t total) {
  // Testing this before the zero case means 5 of 0 gives 100 and 0 of 0 gives 0; the division
  // below is never reached with a zero total.
  if (total < done) return 100;
  if (total == 0) return 0;
  // Both are byte counts far below 2^56, so done * 100 does not overflow.
  return static_cast<int>(done * 100 / total);
}

std::u16string DefaultIntroText(bool hasSetupCommand) {
  std::u16string text;
  // The identifiers run from 170 to 176. With a setup command 171 is left out, without one 170 is,
  // so either way six texts are joined.
  for (std::uint32_t id = IDS_TITLE1; id <= IDS_TITLE6; ++id) {
    if (id == IDS_TITLE1 && !hasSetupCommand) continue;
    if (id == IDS_TITLE1A && hasSetupCommand) continue;
    text += u' ';
    text += LoadMessageText(id);
  }
  return text;
}

std::u16string FirstLogLine(bool tempMode, const std::u16string& destination) {
  if (tempMode) return LoadMessageText(IDS_EXTRFILESTOTEMP);
  std::u16string quoted = destination;
  QuoteIfSpaced(quoted);
  return FormatMessageText(IDS_EXTRFILESTO, quoted);
}

std::u16string BadFolderText(const std::u16string& destination) {
  std::u16string text = u"\"";
  text += destination;
  text += u"\"\n";
  text += LoadMessageText(IDS_BADFOLDER);
  return text;
}

std::u16string ErrorSummaryText(std::uint32_t exitCode, bool sharingViolationSeen) {
  if (exitCode == XC_CREATE) {
    std::u16string text = LoadMessageText(IDS_CREATEERRORS);
    if (sharingViolationSeen) text.append(u"\n").append(LoadMessageText(IDS_RESTARTHINT));
    return text;
  }
  if (exitCode == XC_CRC) return LoadMessageText(IDS_CRCERRORS);
  return LoadMessageText(IDS_ERRORS);
}

std::u16string EntryStatusText(const std::u16string& name, bool skipping) {
  return FormatMessageText(skipping ? IDS_SKIPPING : IDS_CMDEXTRACTING, name);
}

std::u16string ArchiveStatusText(char16_t mode, const std::u16string& volumePath) {
  const std::u16string name(NamePart(volumePath));
  if (mode == u'T') return FormatMessageText(kTestingStatusId, name);
  return FormatMessageText(IDS_EXTRACTING, name);
}

std::u16string ShortenedForLog(const std::u16string& name) {
  constexpr std::size_t kLongest = 300, kHead = 200, kTail = 97;
  static_assert(kHead + 3 + kTail == kLongest);
  if (name.size() <= kLongest) return name;
  return name.substr(0, kHead) + u"..." + name.substr(name.size() - kTail);
}

}  // namespace qrx
