// The hand-over pipe on Windows.
#include "startup/pipe_channel_win32.h"

#include "foundation/text_win32_cast.h"
#include "foundation/wipe.h"

namespace qrx {
namespace {

constexpr DWORD kPipeBufferBytes = 16384;
constexpr DWORD kReceiveChunkBytes = 1024;

// Completes an overlapped call that may have returned at once or be pending.
bool FinishIo(PipeChannel& channel, BOOL started) { return started || WaitPipeIo(channel); }

}  // namespace

// Can run more than once, and the destructor relies on that: each handle is reset after it is
// closed. Disconnecting discards bytes the client has not read yet, so a server closes only after
// SendOverPipe has returned.
void PipeChannel::Close() {
  if (pipe != INVALID_HANDLE_VALUE) {
    if (is_server) DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    pipe = INVALID_HANDLE_VALUE;
  }
  if (overlapped.hEvent != nullptr) {
    CloseHandle(overlapped.hEvent);
    overlapped.hEvent = nullptr;
  }
}

std::u16string PipePath(std::u16string_view name) { return u"\\\\.\\pipe\\" + std::u16string(name); }

bool CreatePipeServer(PipeChannel& channel, std::u16string_view name) {
  channel.is_server = true;
  channel.overlapped = OVERLAPPED{};
  // Manual-reset, because the same event serves the connect, the write and the read in turn; the
  // system clears it when each of them starts.
  channel.overlapped.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (channel.overlapped.hEvent == nullptr) return false;
  // The first instance only: a pipe of this name made by someone else first
  // means no hand-over, never a hand-over into that pipe.
  channel.pipe = CreateNamedPipeW(AsWide(PipePath(name).c_str()),
                                  PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                  kPipeBufferBytes, kPipeBufferBytes, channel.pipe_timeout_ms, nullptr);
  return channel.pipe != INVALID_HANDLE_VALUE;
}

// Must directly follow the failed call, because it decides by GetLastError. An error other than
// "pending" means nothing is in flight, and waiting on the event, which is created signalled,
// would prove nothing.
bool WaitPipeIo(PipeChannel& channel) {
  if (GetLastError() != ERROR_IO_PENDING) return false;
  DWORD transferred = 0;
  if (WaitForSingleObject(channel.overlapped.hEvent, channel.pipe_timeout_ms) == WAIT_OBJECT_0) {
    return GetOverlappedResult(channel.pipe, &channel.overlapped, &transferred, FALSE) != FALSE;
  }
  // The call may still write into the overlapped record: cancel it and let it end.
  CancelIoEx(channel.pipe, &channel.overlapped);
  // Waits without a limit until the cancelled call has ended. The read in SendOverPipe targets a
  // buffer on that function's stack, which must not be released while the system can still write
  // to it. The result is ignored: even a call that finished just before the cancel counts as timed
  // out.
  GetOverlappedResult(channel.pipe, &channel.overlapped, &transferred, TRUE);
  return false;
}

bool SendOverPipe(PipeChannel& channel, const std::vector<std::uint8_t>& message, std::uint32_t clientProcessId) {
  if (!ConnectNamedPipe(channel.pipe, &channel.overlapped) && GetLastError() != ERROR_PIPE_CONNECTED &&
      !WaitPipeIo(channel)) {
    return false;
  }
  ULONG client = 0;
  if (!GetNamedPipeClientProcessId(channel.pipe, &client) || client != clientProcessId) return false;

  DWORD done = 0;
  if (!FinishIo(channel, WriteFile(channel.pipe, message.data(), static_cast<DWORD>(message.size()), &done,
                                   &channel.overlapped))) {
    return false;
  }
  // Exactly the acknowledgement's bytes: what follows them on the pipe are
  // the instance's log lines.
  std::uint8_t acknowledgement[sizeof kHandoverAcknowledgement];
  for (DWORD have = 0; have < sizeof acknowledgement; have += done) {
    done = 0;
    if (!FinishIo(channel, ReadFile(channel.pipe, acknowledgement + have, sizeof acknowledgement - have, &done,
                                    &channel.overlapped))) {
      return false;
    }
    if (!GetOverlappedResult(channel.pipe, &channel.overlapped, &done, FALSE) || done == 0) return false;
  }
  return true;
}

bool ReceiveOverPipe(PipeChannel& channel, std::u16string_view name, std::uint32_t serverProcessId,
                     std::vector<std::uint8_t>& message) {
  const std::u16string path = PipePath(name);
  for (;;) {
    // Identification level only: the server learns who connected but cannot
    // act with this (possibly elevated) process's rights.
    channel.pipe = CreateFileW(AsWide(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (channel.pipe != INVALID_HANDLE_VALUE) break;
    // A busy pipe is waited for and then opened again from the top of the loop, since another
    // client may take the instance first. A different error, such as no pipe of that name, ends
    // the attempt at once, so the server must exist before the client gets here.
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(AsWide(path.c_str()), channel.pipe_timeout_ms)) {
      return false;
    }
  }
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(channel.pipe, &server) || server != serverProcessId) return false;

  message.clear();
  std::uint8_t chunk[kReceiveChunkBytes];
  bool received = true;
  for (;;) {
    // The first read skips the peek and blocks until the server has written; peeking at once could
    // find 0 bytes and end with an empty message. Later rounds stop when the pipe is drained: 2500
    // waiting bytes arrive as 1024, 1024 and 452, then the peek reports 0.
    if (!message.empty()) {
      DWORD available = 0;
      if (!PeekNamedPipe(channel.pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
    }
    DWORD read = 0;
    if (!ReadFile(channel.pipe, chunk, kReceiveChunkBytes, &read, nullptr)) {
      received = false;
      break;
    }
    if (read == 0) break;
    if (!AppendWithinLimit(message, chunk, read, channel.max_message_bytes)) {
      received = false;
      break;
    }
  }
  WipeBytes(chunk, sizeof chunk);  // it held part of the password block
  if (!received) {
    // Wiped before clear(), which drops the elements but leaves their bytes in memory.
    WipeBytes(message.data(), message.size());
    message.clear();
    return false;
  }
  const std::uint32_t acknowledgement = kHandoverAcknowledgement;  // little-endian on every Windows
  DWORD written = 0;
  return WriteFile(channel.pipe, &acknowledgement, sizeof acknowledgement, &written, nullptr) != FALSE;
}

}  // namespace qrx
