// What REPLACEFILEDLG shows about an existing file and the file from the
// archive that would replace it: the name, and for each side a size line and a
// "modified on" line. The dialog itself only puts these texts in place.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

struct ReplaceDialogTexts {
  std::u16string name;           // every "/" turned into "\"
  bool existingFound = false;    // the existing entry could be looked up; the
                                 // lines below stay empty when it could not
  std::u16string existingSize;   // empty for a folder
  std::u16string existingTime;
  std::u16string newSize;        // empty when the existing entry is a folder and the new size is 0
  std::u16string newTime;        // the label alone when the new time is unknown
};

// Looks the existing entry `name` up and builds the texts for it and for the
// member of `newSize` bytes modified at `newTime` (engine time, 0 unknown).
ReplaceDialogTexts BuildReplaceDialogTexts(const std::u16string& name, std::uint64_t newSize,
                                           std::uint64_t newTime);

// "<size grouped by the locale> bytes".
std::u16string SizeText(std::uint64_t size);

// "modified on <local date and time>" (the label and the space alone for time 0).
std::u16string ModifiedText(std::uint64_t time);

}  // namespace qrx
