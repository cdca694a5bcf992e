// Which temporary folder name comes next, and when the folder is this run's.
#include "installer/temp_folder_claim.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "foundation/text_number.h"
#include "installer/destination_commands.h"
#include "session/sfx_session.h"

namespace qrx {

// Claims the run's temporary folder by trying names in turn: ClaimTempFolder hands each one to the
// maker and, while it is taken, gets the following one from NextTempFolderName. The outcome stays
// in the session, where NeedsTempFolderClaim reads it before the claim and
// MayInstallIntoDestination after it.
std::u16string NextTempFolderName(const std::u16string& folder) {
  const std::size_t slash = folder.find_last_of(u"\\/");
  const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const std::u16string_view prefix = kTempFolderPrefix;
  // Case matters here, unlike in IsRemovableTempFolder.
  if (std::u16string_view(folder).substr(nameStart, prefix.size()) != prefix) return {};
  const std::size_t digitsStart = nameStart + prefix.size();
  if (digitsStart == folder.size()) return {};
  std::uint64_t n = 0;
  for (std::size_t i = digitsStart; i < folder.size(); ++i) {
    const char16_t c = folder[i];
    if (c < u'0' || c > u'9') return {};
    // With the limit tested after each digit, neither this product nor the 32-bit n + 1 can
    // overflow: 4294967294 is the last number that has a successor.
    n = n * 10 + static_cast<std::uint64_t>(c - u'0');
    // The series is numbered as the dialog-start search numbers it.
    if (n >= std::numeric_limits<std::uint32_t>::max()) return {};
  }
  return folder.substr(0, digitsStart) + UIntToText(static_cast<std::uint32_t>(n + 1));
}

bool ClaimTempFolder(SfxSession& session, const FolderMaker& make) {
  session.temp_folder_created = false;
  std::u16string folder = session.temp_folder;
  while (!folder.empty()) {
    // Stored before the attempt, so temp_folder never becomes the empty name that ends the loop.
    session.temp_folder = folder;
    const FolderCreation result = make(folder);
    if (result == FolderCreation::Created) {
      session.temp_folder_created = true;
      break;
    }
    if (result == FolderCreation::Failed) break;
    folder = NextTempFolderName(folder);
  }
  return session.temp_folder_created;
}

bool NeedsTempFolderClaim(const SfxSession& session) {
  return session.temp_mode && !session.temp_folder.empty() && !session.temp_folder_created;
}

bool MayInstallIntoDestination(const SfxSession& session) {
  // Exact negation of NeedsTempFolderClaim, so a failed claim blocks the installation.
  return !session.temp_mode || session.temp_folder.empty() || session.temp_folder_created;
}

}  // namespace qrx
