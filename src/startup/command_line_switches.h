// The module's command-line switches: -d<folder>, -el<id>, -p<password>,
// -s / -s1 / -s2 and -sp<parameters>. A switch starts with "-" or "/", its
// letters are compared case-insensitively and its value is the rest of the
// same token. Everything else is ignored without a message; the last
// occurrence of a switch wins. The first token (the program) is never read.
#pragma once

#include <string>

namespace qrx {

struct SfxSession;

void ParseCommandLineSwitches(const std::u16string& line, SfxSession& session);

}  // namespace qrx
