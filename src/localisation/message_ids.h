// The message identifiers by name (IDS_EXTRACTING, ...), from the one list of
// message rows, for code that asks LoadMessageText for its texts.
#pragma once

#include <cstdint>

namespace qrx {

enum MessageId : std::uint32_t {
#define QRX_MESSAGE(name, id, text) name = id,
#include "localisation/message_rows.inc"
#undef QRX_MESSAGE
};

}  // namespace qrx
