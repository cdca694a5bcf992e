// The texts of the error tracker's lines and boxes: the table from message
// kinds to message identifiers, looked up in the language in force.
#pragma once

#include <string_view>

#include "foundation/error_tracker.h"
#include "foundation/error_tracker_host.h"

namespace qrx {

// The text of `kind` and the arguments that fill it; an empty format for a
// kind with no text (it shows no line).
MessageKindText TrackerKindText(MessageKind kind);

// The caption of the tracker's boxes (IDS_ERROR).
std::u16string_view TrackerBoxCaption();

}  // namespace qrx
