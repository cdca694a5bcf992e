// The table from message kinds to message identifiers, and the tracker's host
// for a run none is bound to.
#include "localisation/tracker_texts.h"

#include <cstdint>
#include <cstdlib>

#include "localisation/message_ids.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

// Four bytes a row. The table is constant: a kind or identifier that no
// longer fits stops the build at std::abort, which no constant may reach.
struct KindRow {
  constexpr KindRow(MessageKind messageKind, std::uint32_t messageId, MessageArgs messageArgs)
      : kind(static_cast<std::uint8_t>(messageKind)),
        args(static_cast<std::uint8_t>(messageArgs)),
        id(static_cast<std::uint16_t>(messageId)) {
    if (messageKind > UINT8_MAX || messageId > UINT16_MAX) std::abort();
  }
  std::uint8_t kind;
  std::uint8_t args;  // a MessageArgs
  std::uint16_t id;
};

// Identifiers 516, 835, 1030, 1110 and 1135 to 1137 have no text anywhere,
// so their kinds never show a line; they are listed to keep the table whole.
// MK_UNKNOWN_ENCRYPTION's text names the method; the tracker puts it in
// front of slot 2. MK_PASSWORD_WRONG_BOX's is the box without a file name
// (with one, the box shows MK_FILE_PASSWORD_WRONG's text).
constexpr KindRow kKindRows[] = {
    {MK_CHECKSUM, IDS_EXTRCRCFAILED, MessageArgs::kSlot1},
    {MK_ENCRYPTED_CHECKSUM, IDS_ENCRCRCFAILED, MessageArgs::kSlot1},
    {MK_PACKED_CHECKSUM, IDS_PACKEDDATACRCFAILED, MessageArgs::kSlot1},
    {MK_FILE_PASSWORD_WRONG, IDS_WRONGFILEPASSWORD, MessageArgs::kSlot1},
    {MK_OUT_OF_MEMORY, IDS_OUTOFMEMORYERROR, MessageArgs::kNone},
    {MK_CANNOT_OPEN, IDS_CANNOTOPEN, MessageArgs::kSlot1},
    {MK_CANNOT_CREATE, IDS_CANNOTCREATE, MessageArgs::kSlot1},
    {MK_CLOSE_ERROR, IDS_CLOSEERROR, MessageArgs::kSlot0},
    {MK_SEEK_ERROR, 516, MessageArgs::kSlot0},
    {MK_READ_ERROR, IDS_READERROR, MessageArgs::kSlot1},
    {MK_WRITE_ERROR, IDS_WRITEERROR, MessageArgs::kSlot1},
    {MK_COPY_ERROR, IDS_COPYERROR, MessageArgs::kSlots12},
    {MK_CANNOT_CREATE_FOLDER, IDS_CANNOTMKDIR, MessageArgs::kSlot1},
    {MK_CANNOT_CREATE_SYMLINK, IDS_CANNOTCREATELNKS, MessageArgs::kSlot1},
    {MK_CANNOT_CREATE_HARDLINK, IDS_CANNOTCREATELNKH, MessageArgs::kSlot0},
    {MK_LINK_TARGET_FIRST, IDS_ERRLNKTARGET, MessageArgs::kNone},
    {MK_NEED_ADMIN, IDS_NEEDADMIN, MessageArgs::kNone},
    {MK_ARCHIVE_CORRUPT, IDS_ARCBROKEN, MessageArgs::kNone},
    {MK_HEADER_CORRUPT, IDS_HEADERBROKEN, MessageArgs::kNone},
    {MK_MAIN_HEADER_CORRUPT, IDS_MAINHEADERBROKEN, MessageArgs::kNone},
    {MK_FILE_HEADER_CORRUPT, IDS_FILEHEADERBROKEN, MessageArgs::kSlot1},
    {static_cast<MessageKind>(29), 1135, MessageArgs::kNone},
    {static_cast<MessageKind>(30), 1136, MessageArgs::kNone},
    {static_cast<MessageKind>(31), 1137, MessageArgs::kSlot1},
    {MK_UNKNOWN_METHOD, IDS_UNKNOWNMETHOD, MessageArgs::kSlot1},
    {MK_UNKNOWN_ENCRYPTION, IDS_UNKENCMETHOD, MessageArgs::kSlot1},
    {MK_DICTIONARY_MEMORY, IDS_EXTRDICTOUTMEM, MessageArgs::kNumber0},
    {MK_UNEXPECTED_END, IDS_UNEXPEOF, MessageArgs::kNone},
    {MK_BAD_ARCHIVE, IDS_BADARCHIVE, MessageArgs::kNone},
    {MK_COMMENT_CORRUPT, IDS_CMTBROKEN, MessageArgs::kNone},
    {static_cast<MessageKind>(61), 1030, MessageArgs::kSlot1},
    {MK_NO_FILES, 835, MessageArgs::kNone},
    {MK_VOLUME_ABSENT, IDS_CANNOTFINDVOL, MessageArgs::kNone},
    {static_cast<MessageKind>(120), 1110, MessageArgs::kNone},
    {MK_PASSWORD_WRONG_BOX, IDS_WRONGPASSWORD, MessageArgs::kNone},
    {MK_LINK_IN_DESTINATION, IDS_LINKINDESTINATION, MessageArgs::kSlot1},
};

class UnboundHost final : public ErrorTrackerHost {
 public:
  bool IsCancelled() const override { return false; }
  void ForgetPassword() override {}
  MessageKindText KindText(MessageKind kind) const override { return TrackerKindText(kind); }
  std::u16string_view BoxCaption() const override { return TrackerBoxCaption(); }
};

}  // namespace

MessageKindText TrackerKindText(MessageKind kind) {
  for (const KindRow& row : kKindRows) {
    if (row.kind == kind) return {LoadMessageText(row.id), static_cast<MessageArgs>(row.args)};
  }
  return {};
}

std::u16string_view TrackerBoxCaption() { return LoadMessageText(IDS_ERROR); }

ErrorTrackerHost& UnboundTrackerHost() {
  static UnboundHost host;
  return host;
}

}  // namespace qrx
