// Texts of REPLACEFILEDLG.
#include "installer/replace_dialog_texts.h"

#include "foundation/look_up_entry.h"
#include "foundation/text_format.h"
#include "installer/locale_texts.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

// Builds the lines that compare an existing entry with its replacement, using localized labels
// around a grouped number or a file time. A 64-bit size has up to 20 digits, so 50 units leave 29
// for separators and one for the terminator.
constexpr std::size_t kNumberUnits = 50;

}  // namespace

std::u16string SizeText(std::uint64_t size) {
  char16_t number[kNumberUnits];
  FormatGroupedNumber(size, number, kNumberUnits);
  std::u16string text = number;
  text += u' ';
  text += LoadMessageText(IDS_BYTES);
  return text;
}

std::u16string ModifiedText(std::uint64_t time) {
  std::u16string text = LoadMessageText(IDS_MODIFIEDON);
  text += u' ';
  text += FileTimeText(time);
  return text;
}

ReplaceDialogTexts BuildReplaceDialogTexts(const std::u16string& name, std::uint64_t newSize,
                                           std::uint64_t newTime) {
  ReplaceDialogTexts texts;
  texts.name = name;
  for (char16_t& c : texts.name) {
    // Changes the displayed copy; the lookup below still uses the caller's spelling.
    if (c == u'/') c = u'\\';
  }
  DirEntryInfo existing;
  // Without an existing entry the new file's lines stay empty too.
  if (!LookUpEntry(name, existing)) return texts;
  texts.existingFound = true;
  texts.existingTime = ModifiedText(existing.modified);
  if (!existing.is_directory) texts.existingSize = SizeText(existing.size);
  texts.newTime = ModifiedText(newTime);
  // A size of 0 is still shown when the existing entry is a file.
  if (!existing.is_directory || newSize != 0) texts.newSize = SizeText(newSize);
  return texts;
}

}  // namespace qrx
