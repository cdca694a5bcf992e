// The engine's test run: members are checked as in an extraction, and the
// folder it runs in stays exactly as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine_test_support.h"
#include "foundation/exit_codes.h"

namespace qrx {
namespace {

using namespace test;

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// MiniZip stores the CRC of the data it is given: for a deflated member that
// is the packed data, so the test patches in the CRC of the plain text.
std::string WithDeflatedMember(const std::string& name, const std::string& text) {
  MiniEntry entry{name, RawDeflate(text)};
  entry.method = 8;
  entry.declaredSize = static_cast<std::int64_t>(text.size());
  std::string zip = MiniZip({{"docs/", ""}, {"a.txt", "plain stored text"}, entry});
  const std::uint32_t packedCrc = Crc32Of(entry.data), crc = Crc32Of(text);
  for (std::size_t at = 0; (at = zip.find(std::string(reinterpret_cast<const char*>(&packedCrc), 4), at)) != std::string::npos;) {
    zip.replace(at, 4, reinterpret_cast<const char*>(&crc), 4);
  }
  return zip;
}

TEST(EngineTestRun, ChecksEveryMemberAndLeavesTheFolderAsItWas) {
  TempDir dir;
  WriteAll(dir.path() / "t.zip", WithDeflatedMember("b.txt", std::string(5000, 'z') + "end"));
  WriteAll(dir.path() / "out" / "a.txt", "keep me");
  const auto before = Snapshot(dir.path() / "out");
  ExtractOptions options;
  options.command = kCommandTest;
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "t.zip", options, callbacks), 0u);
  EXPECT_EQ(Snapshot(dir.path() / "out"), before);
  EXPECT_TRUE(callbacks.prompts.empty()) << "an existing file is no question for a test";
  EXPECT_EQ(callbacks.entryStatus.size(), 3u);
}

TEST(EngineTestRun, ReportsABadChecksumAsAnExtractionWouldAndCreatesNothing) {
  TempDir dir;
  std::string zip = WithDeflatedMember("b.txt", "some text to deflate, some text to deflate");
  const std::uint32_t crc = Crc32Of("some text to deflate, some text to deflate");
  const std::string crcBytes(reinterpret_cast<const char*>(&crc), 4);
  zip.replace(zip.find(crcBytes), 4, "\x01\x02\x03\x04");  // the local header's CRC, which the member is checked against
  WriteAll(dir.path() / "t.zip", zip);
  ExtractOptions options;
  options.command = kCommandTest;
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "t.zip", options, callbacks), static_cast<std::uint32_t>(XC_CRC));
  EXPECT_TRUE(Snapshot(dir.path() / "out").empty());
}

}  // namespace
}  // namespace qrx
