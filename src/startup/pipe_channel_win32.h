// The named pipe between the installing process (the server) and its
// elevated instance (the client): one hand-over message one way, a 4-byte
// acknowledgement back, then the instance's run-log lines until it ends.
// Every wait of the server is bounded by pipe_timeout_ms; the client reads
// with blocking calls during its start-up. Each side checks that its peer is
// the process it expects before it writes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "startup/handover_message.h"

namespace qrx {

// The pipe's name is this prefix and the installing process's id in decimal.
inline constexpr char16_t kPipeNamePrefix[] = u"quorixsfxpipe";

struct PipeChannel {
  std::uint32_t pipe_timeout_ms = 10000;
  std::uint32_t max_message_bytes = kMaxHandoverMessageBytes;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};  // the server's; its event exists from CreatePipeServer on
  bool is_server = false;

  PipeChannel() = default;
  PipeChannel(const PipeChannel&) = delete;
  PipeChannel& operator=(const PipeChannel&) = delete;
  ~PipeChannel() { Close(); }
  // A server disconnects its client first; then the pipe and the event are closed.
  void Close();
};

// "\\.\pipe\" followed by `name`.
std::u16string PipePath(std::u16string_view name);

// Creates the one instance of the pipe (refused when a pipe of that name
// already exists) for local clients only.
bool CreatePipeServer(PipeChannel& channel, std::u16string_view name);

// After an overlapped call on the pipe that returned 0: true when it is
// pending and completes within the time-out. A call that does not complete
// in time is cancelled before this returns, so the overlapped record is free
// again.
bool WaitPipeIo(PipeChannel& channel);

// Waits for the client, checks that it is process `clientProcessId`, and
// only then writes the whole message and reads the acknowledgement (its 4
// bytes and no more).
bool SendOverPipe(PipeChannel& channel, const std::vector<std::uint8_t>& message, std::uint32_t clientProcessId);

// Connects to the pipe `name`, checks that its server is process
// `serverProcessId`, reads one message of at most max_message_bytes and
// sends the acknowledgement.
bool ReceiveOverPipe(PipeChannel& channel, std::u16string_view name, std::uint32_t serverProcessId,
                     std::vector<std::uint8_t>& message);

}  // namespace qrx
