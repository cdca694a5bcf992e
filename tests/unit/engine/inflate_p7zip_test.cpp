// Members written by p7zip with Deflate (method 8) and Deflate64 (method 9)
// decode byte for byte to the files they were made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/inflate_tables.h"
#include "inflate_test_util.h"

namespace qrx::test {
namespace {

namespace fs = std::filesystem;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes are taken from the highest address down, so the lowest ends up least significant: 50 4b 05
// 06 gives 0x06054b50. The at() call throws past the end of the buffer, and more than four bytes
// would not fit the result.
std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct Member {
  std::string name;
  unsigned method;
  Bytes packed;
};

// Members of a ZIP file, through its central directory (APPNOTE 4.3.12, 4.3.16).
std::vector<Member> ReadMembers(const Bytes& zip) {
  // The end record is 22 bytes when it has no comment, so the search starts there and steps back
  // over a trailing comment until the signature matches.
  std::size_t end = zip.size() - 22;
  while (Le(zip, end, 4) != 0x06054b50) --end;
  std::vector<Member> members;
  std::size_t at = Le(zip, end + 16, 4);
  for (unsigned i = 0, count = Le(zip, end + 10, 2); i < count; ++i) {
    const unsigned method = Le(zip, at + 10, 2);
    const std::size_t packed = Le(zip, at + 20, 4);
    const std::size_t nameLength = Le(zip, at + 28, 2);
    const std::size_t local = Le(zip, at + 42, 4);
    const std::string name(zip.begin() + static_cast<long>(at + 46),
                           zip.begin() + static_cast<long>(at + 46 + nameLength));
    // The local header is 30 fixed bytes plus a name and an extra field. Their lengths are read
    // from the local header itself because its extra field may differ in length from the central
    // one.
    const std::size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    members.push_back({name, method,
                       Bytes(zip.begin() + static_cast<long>(data),
                             zip.begin() + static_cast<long>(data + packed))});
    // A central entry is 46 fixed bytes followed by name, extra field and comment; skipping all
    // three lands on the next entry.
    at += 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  return members;
}

// Text, a random stretch repeated 50 KB later (beyond Deflate's 32 KiB reach),
// a long run of zeros and a short period: every Deflate64 feature 7z uses.
Bytes FixtureData() {
  Bytes data = TextLike(100000, 21);
  const Bytes noise = Random(20000, 22);
  const Bytes gap = TextLike(30000, 23);
  // The second noise copy starts 20000 + 30000 = 50000 bytes after the first, which is still
  // inside the 64 KiB window of Deflate64.
  for (const Bytes* part : {&noise, &gap, &noise}) data.insert(data.end(), part->begin(), part->end());
  data.insert(data.end(), 300000, 0);
  for (int i = 0; i < 10000; ++i) data.push_back(static_cast<std::uint8_t>("abcd"[i % 4]));
  return data;
}

class InflateP7zip : public ::testing::TestWithParam<const char*> {};

TEST_P(InflateP7zip, MembersDecodeToTheirFiles) {
  if (std::system("7z i >/dev/null 2>&1") != 0) GTEST_SKIP() << "7z is not installed";
  const std::string method = GetParam();
  // The method and process id keep the two parameter runs, and parallel test processes, out of
  // each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("qrx_inflate_p7zip_" + method + "_" +
                                                    std::to_string(::getpid()));
  // Leftovers must go first, since "7z a" would add to an existing out.zip.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Bytes big = FixtureData();
  const Bytes small = TextLike(3000, 24);
  WriteAll(dir / "big.bin", big);
  WriteAll(dir / "small.txt", small);
  // Changing into the folder lets the members be stored under bare names, which the comparison
  // with "big.bin" below relies on.
  const std::string command = "cd '" + dir.string() + "' && 7z a -tzip -mm=" + method +
                              " -mx=9 out.zip big.bin small.txt >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto members = ReadMembers(ReadAll(dir / "out.zip"));
  // The members own copies of their packed bytes, so the folder can go before the assertions that
  // might end the test early.
  fs::remove_all(dir);

  ASSERT_EQ(members.size(), 2u);
  const unsigned expectedMethod = method == "Deflate64" ? 9 : 8;
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    ASSERT_EQ(m.method, expectedMethod);
    const Bytes& original = m.name == "big.bin" ? big : small;
    for (std::size_t piece : {0, 8192}) {
      const Decoded d = Decode(m.packed, expectedMethod == 9, piece);
      ASSERT_EQ(d.result, InflateResult::kOk);
      ASSERT_EQ(d.output, original);
    }
  }
  if (expectedMethod == 9) {
    // The big member needs Deflate64: as method 8 it fails or decodes otherwise.
    const Decoded asDeflate = Decode(members[0].name == "big.bin" ? members[0].packed
                                                                  : members[1].packed);
    EXPECT_TRUE(asDeflate.result != InflateResult::kOk || asDeflate.output != big);
  }
  ReleaseFixedTables();
}

// Each value is both the -mm= argument and the key to the expected method number.
INSTANTIATE_TEST_SUITE_P(Methods, InflateP7zip, ::testing::Values("Deflate", "Deflate64"));

}  // namespace
}  // namespace qrx::test
