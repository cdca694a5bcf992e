// The hand-over pipe through real named pipes: a server thread and the
// client in the test's main thread, so both peer checks see this process.
#include "startup/pipe_channel_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "foundation/text_number.h"

namespace qrx {
namespace {

std::u16string UniqueName(const char16_t* what) {
  static unsigned counter = 0;
  return std::u16string(u"qrxtest") + what + UIntToText(GetCurrentProcessId()) + u"_" + UIntToText(++counter);
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  return bytes;
}

// Serves `message` once to a client that must be process `clientPid`.
struct Server {
  Server(const std::u16string& name, std::vector<std::uint8_t> message, std::uint32_t clientPid) {
    created = CreatePipeServer(channel, name);
    if (created) {
      worker = std::thread([this, message = std::move(message), clientPid] {
        sent = SendOverPipe(channel, message, clientPid);
        channel.Close();
      });
    }
  }
  ~Server() { Join(); }
  void Join() {
    if (worker.joinable()) worker.join();
  }
  PipeChannel channel;
  bool created = false;
  bool sent = false;
  std::thread worker;
};

TEST(PipeChannelTest, MessageAndAcknowledgementBetweenTheExpectedPeers) {
  const std::u16string name = UniqueName(u"roundtrip");
  const std::vector<std::uint8_t> message = Pattern(32 + 2 * 40 + 1024);
  Server server(name, message, GetCurrentProcessId());
  ASSERT_TRUE(server.created);
  PipeChannel client;
  std::vector<std::uint8_t> received;
  EXPECT_TRUE(ReceiveOverPipe(client, name, GetCurrentProcessId(), received));
  client.Close();
  server.Join();
  EXPECT_TRUE(server.sent);  // the acknowledgement arrived
  EXPECT_EQ(received, message);
}

TEST(PipeChannelTest, MessageOfExactlyTheLimitPassesAndOneByteMoreDoesNot) {
  for (std::size_t size : {kMaxHandoverMessageBytes, kMaxHandoverMessageBytes + 1}) {
    SCOPED_TRACE(size);
    const std::u16string name = UniqueName(u"limit");
    const std::vector<std::uint8_t> message = Pattern(size);
    Server server(name, message, GetCurrentProcessId());
    ASSERT_TRUE(server.created);
    PipeChannel client;
    std::vector<std::uint8_t> received;
    const bool ok = ReceiveOverPipe(client, name, GetCurrentProcessId(), received);
    client.Close();
    server.Join();
    if (size == kMaxHandoverMessageBytes) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(received == message);
      EXPECT_TRUE(server.sent);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(received.empty());
      EXPECT_FALSE(server.sent);  // no acknowledgement for a refused message
    }
  }
}

TEST(PipeChannelTest, ClientThatIsNotTheStartedProcessGetsNothing) {
  const std::u16string name = UniqueName(u"wrongclient");
  Server server(name, Pattern(1500), GetCurrentProcessId() + 4);  // expects another process
  ASSERT_TRUE(server.created);
  PipeChannel client;
  std::vector<std::uint8_t> received;
  EXPECT_FALSE(ReceiveOverPipe(client, name, GetCurrentProcessId(), received));
  EXPECT_TRUE(received.empty());
  client.Close();
  server.Join();
  EXPECT_FALSE(server.sent);
}

TEST(PipeChannelTest, ServerThatIsNotTheInstallingProcessIsNotRead) {
  const std::u16string name = UniqueName(u"wrongserver");
  Server server(name, Pattern(1500), GetCurrentProcessId());
  ASSERT_TRUE(server.created);
  PipeChannel client;
  std::vector<std::uint8_t> received;
  EXPECT_FALSE(ReceiveOverPipe(client, name, GetCurrentProcessId() + 4, received));
  EXPECT_TRUE(received.empty());
  client.Close();
  server.Join();
  EXPECT_FALSE(server.sent);  // no acknowledgement came back
}

TEST(PipeChannelTest, OnlyTheFirstInstanceOfANameIsServed) {
  const std::u16string name = UniqueName(u"squatted");
  PipeChannel first, second;
  ASSERT_TRUE(CreatePipeServer(first, name));
  EXPECT_FALSE(CreatePipeServer(second, name));
}

// Wine ignores FILE_FLAG_FIRST_PIPE_INSTANCE: a further instance of a name is
// refused there only when the first one allows no more.
bool RunsOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(PipeChannelTest, PipeOfThatNameWithRoomForMoreInstancesIsRefusedToo) {
  if (RunsOnWine()) GTEST_SKIP() << "Wine does not refuse a further instance";
  // Another program's pipe of that name that allows any number of instances:
  // a further instance would fit, but it is refused, so that no client can
  // reach the other program's instance instead of ours.
  const std::u16string name = UniqueName(u"squattedwide");
  HANDLE other = CreateNamedPipeW(reinterpret_cast<const wchar_t*>(PipePath(name).c_str()), PIPE_ACCESS_DUPLEX,
                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096,
                                  4096, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  PipeChannel ours;
  EXPECT_FALSE(CreatePipeServer(ours, name));
  CloseHandle(other);
}

TEST(PipeChannelTest, NoClientEndsTheServerWithinItsTimeOut) {
  PipeChannel server;
  server.pipe_timeout_ms = 200;
  ASSERT_TRUE(CreatePipeServer(server, UniqueName(u"lonely")));
  const DWORD start = GetTickCount();
  EXPECT_FALSE(SendOverPipe(server, Pattern(100), GetCurrentProcessId()));
  EXPECT_LT(GetTickCount() - start, 5000u);
  server.Close();  // the cancelled connect no longer uses the overlapped record

  PipeChannel client;
  client.pipe_timeout_ms = 200;
  std::vector<std::uint8_t> received;
  EXPECT_FALSE(ReceiveOverPipe(client, UniqueName(u"absent"), GetCurrentProcessId(), received));
}

}  // namespace
}  // namespace qrx
