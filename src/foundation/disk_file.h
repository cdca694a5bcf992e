// DiskFile: the one object through which files are opened, created, read,
// written, positioned and closed. It reports failures through the error
// tracker and removes a file it created but never closed. Reads and writes go
// straight to the system; callers choose their own block sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/disk_file_calls.h"

namespace qrx {

// Mode bits of Open.
constexpr std::uint32_t kOpenShared = 0x04;  // others may read and write while it is open
// Mode bits of Create (0x01 has no effect there).
constexpr std::uint32_t kCreateWriteOnly = 0x02;  // GENERIC_WRITE without read access
constexpr std::uint32_t kCreateShareRead = 0x10;  // others may read while it is open
constexpr std::uint32_t kNoCreateMode = 0x100;    // create_mode before any Create

// Origins of Seek; the same values as FILE_BEGIN, FILE_CURRENT and FILE_END.
constexpr int kSeekBegin = 0;
constexpr int kSeekCurrent = 1;
constexpr int kSeekEnd = 2;

// What DiskFile::CreateNew did.
enum class CreateNewResult {
  kCreated,
  kExists,        // an entry of that name is there (a link or a folder too)
  kPathNotFound,  // a folder on the way is missing
  kFailed,        // any other failure
  kUnavailable,   // the platform has no such call: look the name up, then Create
};

class DiskFile {
 public:
  DiskFile() = default;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Closes a held handle; a file that came from Create and was never closed is
  // deleted by name as well.
  virtual ~DiskFile();

  // Opens an existing file for reading, retrying with the long-path form.
  // Reports nothing on failure: the caller does.
  virtual bool Open(const std::u16string& name, std::uint32_t mode = 0);
  // Closes the handle. A failing close is reported (it does not throw) and
  // gives false; with no handle the result is true.
  virtual bool Close();
  // Returns the count read: 0 at the end of the file, or at once and for good
  // after a failed read of an open file (the exit code is then XC_READ).
  // Reading without a handle reports and throws XC_READ. Never negative.
  virtual std::int32_t Read(void* buffer, std::uint32_t size);
  // Origin kSeekBegin, kSeekCurrent or kSeekEnd. A negative offset from the
  // current position or the end is turned into an absolute one. Without a
  // handle nothing happens; a failing seek throws XC_FATAL.
  virtual bool Seek(std::int64_t offset, int origin);
  // The current position; throws XC_FATAL without a handle or on failure.
  virtual std::int64_t Tell();
  virtual bool IsOpen() const { return handle_ != kNoFileHandle; }
  // The file size; the position is left where it was.
  virtual std::int64_t Length();

  // Creates or truncates a file for writing (mode: kCreateWriteOnly,
  // kCreateShareRead). A name ending in a dot or a space goes to the long-path
  // form at once so that the character is kept. Reports nothing on failure.
  bool Create(const std::u16string& name, std::uint32_t mode);
  // Creates a file for writing as Create does, but only when no entry of that
  // name exists, so that the creation is the existence check. Reports nothing.
  CreateNewResult CreateNew(const std::u16string& name, std::uint32_t mode);
  // Gives the open file the attribute word (see SetAttributes) through its
  // handle. False when the platform cannot or the call failed: setting them
  // by name after closing is the way then. Reports nothing.
  bool SetAttributesWhileOpen(std::uint32_t attributes);
  // Writes the whole buffer or throws XC_WRITE. A failed write asks the user
  // whether to retry; a size of 0 does nothing.
  bool Write(const void* buffer, std::size_t size);
  // Ends the file at the current position. Reports nothing.
  bool Truncate();
  // Sets the times given as nanoseconds since 1601-01-01 UTC; 0 leaves a time
  // unchanged. A file created with read access is flushed first. Reports nothing.
  bool SetFileTimes(std::uint64_t modified, std::uint64_t created = 0, std::uint64_t accessed = 0);

  // The name exactly as given to Open or Create; used in every report.
  const std::u16string& Name() const { return name_; }

 private:
  bool DirectRead(void* buffer, std::uint32_t size, std::uint32_t* count);
  bool WriteChunk(const unsigned char* data, std::uint32_t size);
  [[noreturn]] void AbortOnSeek();

  FileHandle handle_ = kNoFileHandle;
  bool created_ = false;                   // the handle came from Create
  std::uint32_t create_mode_ = kNoCreateMode;
  bool read_stopped_ = false;              // a failed read ended reading for good
  std::u16string name_;
};

}  // namespace qrx
