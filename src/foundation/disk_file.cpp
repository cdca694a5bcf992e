// DiskFile's rules at the edges (read retries, write retry, seek arithmetic,
// delete-on-destroy) over the system calls of disk_file_calls.h.
#include "foundation/disk_file.h"

#include <algorithm>

#include "foundation/error_tracker.h"

namespace qrx {
namespace {

// Smaller sizes for a failed large read: devices and pipes may refuse big
// requests, and a locked region may be readable in smaller pieces.
constexpr std::uint32_t kDeviceReadSize = 20000;
constexpr std::uint32_t kLockedReadSize = 32768;
// Read returns a signed 32-bit count, so one request asks for at most this.
constexpr std::uint32_t kMaxReadSize = 0x7FFFFFFF;
// One WriteFile call takes a 32-bit size; larger buffers go in pieces.
constexpr std::size_t kMaxWriteChunk = 0x40000000;

const DiskFileCalls& Sys() { return ActiveDiskFileCalls(); }

}  // namespace

DiskFile::~DiskFile() {
  if (handle_ == kNoFileHandle) return;
  bool deleteIt = created_;
  Close();
  if (deleteIt) Sys().remove(name_.c_str());
}

bool DiskFile::Open(const std::u16string& name, std::uint32_t mode) {
  // Reopening forgets the old handle the normal way, never leaks it.
  if (handle_ != kNoFileHandle) Close();
  FileHandle handle = Sys().open(name.c_str(), (mode & kOpenShared) != 0);
  if (handle == kNoFileHandle) return false;
  handle_ = handle;
  name_ = name;
  created_ = false;
  read_stopped_ = false;
  return true;
}

bool DiskFile::Create(const std::u16string& name, std::uint32_t mode) {
  if (handle_ != kNoFileHandle) Close();
  handle_ = Sys().create(name.c_str(), (mode & kCreateWriteOnly) != 0, (mode & kCreateShareRead) != 0);
  create_mode_ = mode;
  created_ = true;
  name_ = name;
  return handle_ != kNoFileHandle;
}

CreateNewResult DiskFile::CreateNew(const std::u16string& name, std::uint32_t mode) {
  if (Sys().createNew == nullptr) return CreateNewResult::kUnavailable;
  if (handle_ != kNoFileHandle) Close();
  CreateNewFailure failure = CreateNewFailure::kOther;
  handle_ = Sys().createNew(name.c_str(), (mode & kCreateWriteOnly) != 0, &failure);
  create_mode_ = mode;
  created_ = true;
  name_ = name;
  if (handle_ != kNoFileHandle) return CreateNewResult::kCreated;
  switch (failure) {
    case CreateNewFailure::kExists: return CreateNewResult::kExists;
    case CreateNewFailure::kPathNotFound: return CreateNewResult::kPathNotFound;
    case CreateNewFailure::kOther: break;
  }
  return CreateNewResult::kFailed;
}

bool DiskFile::SetAttributesWhileOpen(std::uint32_t attributes) {
  return handle_ != kNoFileHandle && Sys().setAttributes != nullptr && Sys().setAttributes(handle_, attributes);
}

bool DiskFile::Close() {
  if (handle_ == kNoFileHandle) return true;
  bool closed = Sys().close(handle_);
  handle_ = kNoFileHandle;
  if (!closed) Errors().ReportCloseFailure(name_);
  return closed;
}

bool DiskFile::DirectRead(void* buffer, std::uint32_t size, std::uint32_t* count) {
  if (Sys().read(handle_, buffer, size, count)) return true;
  if (Sys().isCharDeviceOrPipe(handle_) && size > kDeviceReadSize) {
    return Sys().read(handle_, buffer, kDeviceReadSize, count);
  }
  if (size > kLockedReadSize && Sys().lastErrorIsLockViolation()) {
    return DirectRead(buffer, kLockedReadSize, count);
  }
  return false;
}

std::int32_t DiskFile::Read(void* buffer, std::uint32_t size) {
  if (read_stopped_) return 0;
  size = std::min(size, kMaxReadSize);
  std::uint32_t count = 0;
  if (!DirectRead(buffer, size, &count)) {
    // Without a handle the failed call has set the system error that is reported.
    if (handle_ == kNoFileHandle) Errors().AbortOnReadFailure(name_);
    // The error tracker always answers that reading this file stops.
    Errors().ResolveReadFailure(name_);
    read_stopped_ = true;
    return 0;
  }
  return static_cast<std::int32_t>(std::min(count, size));
}

bool DiskFile::WriteChunk(const unsigned char* data, std::uint32_t size) {
  for (;;) {
    std::uint32_t written = 0;
    if (Sys().write(handle_, data, size, &written)) return true;
    if (!Errors().AskRetryWrite(name_)) Errors().AbortOnWriteFailure(name_);
    // A partial write moved the position: go back so the retry rewrites it all.
    if (written > 0 && written < size) Seek(Tell() - written, kSeekBegin);
  }
}

bool DiskFile::Write(const void* buffer, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(buffer);
  const auto* end = next + size;
  while (next < end) {
    std::size_t piece = std::min<std::size_t>(end - next, kMaxWriteChunk);
    WriteChunk(next, static_cast<std::uint32_t>(piece));
    next += piece;
  }
  return true;
}

void DiskFile::AbortOnSeek() { Errors().AbortOnSeekFailure(name_); }

bool DiskFile::Seek(std::int64_t offset, int origin) {
  if (handle_ == kNoFileHandle) return true;
  if (offset < 0 && (origin == kSeekCurrent || origin == kSeekEnd)) {
    offset += origin == kSeekCurrent ? Tell() : Length();
    origin = kSeekBegin;
  }
  std::int64_t position = 0;
  if (!Sys().setPosition(handle_, offset, origin, &position)) AbortOnSeek();
  return true;
}

std::int64_t DiskFile::Tell() {
  if (handle_ == kNoFileHandle) AbortOnSeek();
  std::int64_t position = 0;
  if (!Sys().setPosition(handle_, 0, kSeekCurrent, &position)) AbortOnSeek();
  return position;
}

std::int64_t DiskFile::Length() {
  std::int64_t position = Tell();
  Seek(0, kSeekEnd);
  std::int64_t length = Tell();
  Seek(position, kSeekBegin);
  return length;
}

bool DiskFile::Truncate() { return handle_ != kNoFileHandle && Sys().setEnd(handle_); }

bool DiskFile::SetFileTimes(std::uint64_t modified, std::uint64_t created, std::uint64_t accessed) {
  if (handle_ == kNoFileHandle) return false;
  // Only a file created with read access is flushed; write-only output is not.
  if (create_mode_ != kNoCreateMode && (create_mode_ & kCreateWriteOnly) == 0) Sys().flush(handle_);
  return Sys().setTimes(handle_, created / 100, accessed / 100, modified / 100);
}

}  // namespace qrx
