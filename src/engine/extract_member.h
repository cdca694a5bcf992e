// Extraction of one member into its output file: stored data through the
// window, Deflate and Deflate64 through the decoder, the authentication-code
// and CRC tests, pre-sizing and clean-up of a broken file.
#pragma once

#include <string>

#include "engine/engine_result.h"
#include "engine/extraction_context.h"

namespace qrx {

// What the caller knows of the output file.
enum class MemberOutput {
  kMayExist,        // create it, first asking whether a file of the name exists
  kKnownAbsent,     // create it: no file of the name exists
  kAlreadyCreated,  // ctx.outputFile is open, made by CreateNewOutputFile
};

// Expects the input positioned at the member's packed data with
// memberBytesLeft, memberSize, memberMethod, memberAes, expectedCrc, member
// times and outputAttributes set.
// Returns ResultOk, ResultWarning (unknown method, nothing kept), ResultError
// (checksum or data error), ResultNoMemory or ResultCannotCreate.
EngineResult ExtractMember(ExtractionContext& ctx, const std::u16string& name, MemberOutput output);

}  // namespace qrx
