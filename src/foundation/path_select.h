// Entry selection by masks: an entry is taken when its name part matches one
// of the masks and no exclusion. Extraction uses the one mask "*" and no
// exclusions, so every entry is taken; the native directory lister uses
// MatchesWildcard for its masks.
#pragma once

#include <string_view>

namespace qrx {

// "*" matches any run of units (also none), "?" any one unit; other units
// compare ignoring the case of ASCII letters. Both end at a zero unit.
bool MatchesWildcard(std::u16string_view name, std::u16string_view mask);

// Whether the extraction engine takes the entry named `entryName`.
bool IsEntrySelected(std::u16string_view entryName);

}  // namespace qrx
