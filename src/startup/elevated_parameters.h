// The parameters the elevated instance is started with: which process it
// serves (-el), silent level 2, the destination and the setup parameters, and
// the unattended mode and the run log when the installing process has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

// «-el<pid> -s2 "-d<destination>" "-sp<setup parameters>"». The two values
// stand inside quotes, and every double quote in them is doubled, so the
// elevated instance's command-line tokenizer reads back exactly the values
// given: a quote in a value can neither end its token nor add a switch.
// A backslash needs nothing (the tokenizer has no backslash escapes).
// With `unattended`, « -sq» follows (it outranks -s2); with a `logFile`,
// « "-sl<log file>"», quoted the same way, so that the elevated instance writes
// its lines into the same log. With `installerFamilyCodes`, « -sm»: the
// elevated instance maps its own code, since only it knows whether files were
// left for the restart or the disk was full (a mapped code maps to itself, so
// the installing process's own mapping of it changes nothing).
std::u16string ElevatedParameters(std::uint32_t pid, std::u16string_view destination,
                                  std::u16string_view setupParameters, bool unattended = false,
                                  std::u16string_view logFile = {}, bool installerFamilyCodes = false);

}  // namespace qrx
