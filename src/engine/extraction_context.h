// The engine's one state record: archive input, the current headers and
// member, the output file and the 64 KiB window. RunEngine resets it at the
// start of every run and releases what it holds at the end.
//
// Stages that keep state of their own for a run (the decoder's fixed-code
// tables, the cipher keys) hang it on decoderState / cipherState as a
// RunScopedState; the engine destroys it at the end of every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/entry_record.h"
#include "engine/window_size.h"
#include "foundation/protected_password.h"

namespace qrx {

class DiskFile;
class EngineCallbacks;
struct ExtractOptions;

constexpr std::size_t kInputBlockSize = 8192;
constexpr std::size_t kInputHoldSize = 4;  // behind the block; the end-record search uses 3

// State a decoding or decryption stage keeps for the rest of a run. Its
// destructor must release, and for key material wipe, everything it holds.
class RunScopedState {
 public:
  virtual ~RunScopedState() = default;
};

// Everything that a fresh run starts from zero. Kept apart from the window and
// the password store so that a reset is one assignment.
struct ContextState {
  ExtractOptions* options = nullptr;       // set by RunEngine for the run
  EngineCallbacks* callbacks = nullptr;    // set by RunEngine for the run

  // Archive input (archive_input.h). Invariant while a block is loaded:
  // inputPointer + inputCount == end of the bytes available to the reader.
  std::unique_ptr<std::uint8_t[]> inputBlock;  // kInputBlockSize + kInputHoldSize bytes
  std::uint8_t* inputPointer = nullptr;        // next unread byte
  std::int64_t inputCount = 0;                 // unread bytes left from inputPointer (may go to -1)
  std::int64_t blockPosition = 0;              // file offset of inputBlock[0]; -1 when none is loaded
  std::int64_t blockBytes = 0;                 // bytes of the file loaded into inputBlock
  // A loaded block can be found again by SeekArchive only while no volume
  // change happened since it was read.
  std::uint32_t volumeChanges = 0;
  std::uint32_t blockVolumeChanges = 0;
  std::unique_ptr<DiskFile> archiveFile;       // the module file or the open volume
  std::int64_t archiveFileLength = 0;          // length of archiveFile when it was opened
  std::int64_t extraBytes = 0;                 // added to every archive offset sought
  bool multiVolume = false;
  std::optional<std::uint32_t> currentVolume;  // the volume open; none: the module file itself
  std::int64_t progressTotal = 0;
  std::int64_t progressDone = 0;
  std::int64_t memberBytesLeft = 0;            // packed bytes of the member not yet in the input
  std::int64_t heldBackCount = 0;              // bytes behind the member set aside by LimitInputToMember
  std::uint8_t* heldBackPointer = nullptr;

  // Archive location and headers (central_directory.h).
  std::int64_t archiveLength = 0;
  std::int64_t realEndOffset = 0;
  std::int64_t expectedEndOffset = 0;
  EndRecordInfo endRecord;
  bool zip64 = false;
  std::int64_t memberSize = 0;          // uncompressed size of the current member
  std::u16string currentName;           // entry being read or extracted
  std::uint32_t nameBytesCrc = 0;       // CRC-32 of the raw name bytes last read
  std::unique_ptr<std::uint8_t[]> extraField;  // the extra field last read
  std::uint16_t extraFieldLength = 0;
  EntryRecord* currentEntry = nullptr;
  CentralHeader centralHeader;
  LocalHeader localHeader;

  // Current member (extract_member.h).
  std::uint32_t entriesCreated = 0;     // files and folders created
  std::uint32_t filesCreated = 0;       // files among them
  // The extraction ended at the user's word (a cancelled prompt or the cancel
  // flag): the run's result is XC_USER_BREAK.
  bool stoppedByUser = false;
  std::uint32_t memberCrc = 0;          // running CRC-32, starts at 0xFFFFFFFF
  std::uint32_t expectedCrc = 0;
  std::int64_t bytesToWrite = 0;        // declared bytes not yet written
  std::unique_ptr<DiskFile> outputFile;
  std::u16string outputName;            // name outputFile was created under
  std::uint32_t outputAttributes = 0;   // attributes CloseOutputFile applies
  std::uint64_t memberModified = 0;
  std::uint64_t memberAccessed = 0;
  std::uint64_t memberCreated = 0;
  std::uint16_t memberMethod = 0;       // method used to extract (after the AES replacement)
  AesEntryInfo memberAes;
  // The input layer decrypts every block it loads for the member while this is
  // set (the decryption code clears it while it reads the encryption header).
  bool memberEncrypted = false;

  // Decryption bookkeeping (the crypto code reads and sets these).
  bool firstEncryptedMember = true;     // no encrypted member met yet in this run
  bool passwordInAdvance = false;       // the password store holds a password given in advance

  std::unique_ptr<RunScopedState> decoderState;  // e.g. cached fixed-code tables
  std::unique_ptr<RunScopedState> cipherState;   // keys, AES and HMAC state
};

struct ExtractionContext : ContextState {
  ExtractionContext();
  ~ExtractionContext();
  ExtractionContext(const ExtractionContext&) = delete;
  ExtractionContext& operator=(const ExtractionContext&) = delete;

  // Gives the record a completely fresh state: every field zero or default,
  // the window zeroed and the password store empty.
  void Reset();

  ProtectedPassword password;  // the run's password store
  // Output buffer of stored members and the decoder's circular window. Not
  // cleared between members of one run.
  std::uint8_t storeWindow[kWindowSize];
};

// The process's one engine context.
ExtractionContext& EngineContext();

}  // namespace qrx
