// The engine on the Win32 layer: DOS attributes of MS-DOS-made entries, a
// folder name that keeps its trailing dot, paths beyond the normal length
// limit, entry times as the system converts local times, and names that try
// to leave the destination.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/crc32.h"
#include "foundation/disk_file.h"
#include "foundation/protected_password.h"

namespace qrx {
namespace {

// Packs 2021-06-15 10:30:44 as a DOS date and time: the year counts from 1980 (41 gives 2021) and
// seconds are stored halved (22 gives 44), so an odd second cannot be expressed.
// EntryTimeIsTheDosTimeAsLocalTime spells out the same moment by hand, so change both together.
constexpr std::uint32_t kDosTime = (41u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (30u << 5) | 22u;

// One archive member. A name ending in a backslash with attribute 0x10 and no data makes a folder.
struct Entry {
  std::string name;
  std::string data;
  std::uint32_t attributes;
};

// Low byte first, whatever the machine's own order: Put32 of 0x04034B50 emits 50 4B 03 04. Bits
// above the sixteenth are dropped, so names and entry counts must stay below 65536.
void Put16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>((v >> 8) & 0xFF); }
void Put32(std::string& s, std::uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

// Stored members made by an MS-DOS host (host 0), so their attribute bytes count.
std::string DosZip(const std::vector<Entry>& entries) {
  // Both parts grow in one pass: each local record goes to out while its directory record collects
  // in central, which may only follow the last member.
  std::string out, central;
  for (const Entry& e : entries) {
    // Taken before the local header is written, since the directory record must point at the
    // header's first byte.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Crc32Update works on the raw running value, so the all-ones start and the final inversion
    // are done here.
    const std::uint32_t crc = ~Crc32Update(0xFFFFFFFFu, e.data.data(), e.data.size());
    const auto size = static_cast<std::uint32_t>(e.data.size());
    Put32(out, 0x04034B50); Put16(out, 20); Put16(out, 0); Put16(out, 0); Put32(out, kDosTime);
    Put32(out, crc); Put32(out, size); Put32(out, size); Put16(out, static_cast<unsigned>(e.name.size())); Put16(out, 0);
    out += e.name + e.data;
    // The first 20 is 0x0014: its high byte is the host, 0, and its low byte the format version. A
    // different high byte would stop e.attributes from being read as DOS attributes.
    Put32(central, 0x02014B50); Put16(central, 20); Put16(central, 20); Put16(central, 0); Put16(central, 0);
    Put32(central, kDosTime); Put32(central, crc); Put32(central, size); Put32(central, size);
    Put16(central, static_cast<unsigned>(e.name.size())); Put16(central, 0); Put16(central, 0); Put16(central, 0);
    Put16(central, 0); Put32(central, e.attributes); Put32(central, offset);
    central += e.name;
  }
  // Must be read before central is appended; afterwards out.size() would give the directory's end
  // instead of its start.
  const auto cdOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50); Put32(out, 0); Put16(out, static_cast<unsigned>(entries.size()));
  Put16(out, static_cast<unsigned>(entries.size())); Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, cdOffset); Put16(out, 0);
  return out;
}

class QuietCallbacks : public QuietEngineCallbacks {
 public:
};

// Copies unit by unit, which loses nothing because wchar_t is 16 bits wide on Windows.
std::u16string U(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The archive lies in root_ and extraction goes to dest_ one level below, so a name that climbs
// out of dest_ lands where a test can look for it and TearDown still removes it.
class EngineWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Wine reuses process ids from run to run: the counter makes the folder new.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    root_ = std::wstring(temp) + L"qrx-engine-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(now.QuadPart);
    CreateDirectoryW(root_.c_str(), nullptr);
    dest_ = root_ + L"\\dest";
    CreateDirectoryW(dest_.c_str(), nullptr);
  }
  void TearDown() override {
    std::error_code ignored;
    // The long-path prefix lets the removal reach "dots." and paths over the normal limit; the
    // error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + root_), ignored);
  }
  std::uint32_t Run(const std::string& archiveBytes) {
    const std::wstring archive = root_ + L"\\a.zip";
    DiskFile file;
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns the
    // code.
    EXPECT_TRUE(file.Create(U(archive), 0));
    file.Write(archiveBytes.data(), archiveBytes.size());
    file.Close();
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The options name no destination, so the files go to the current directory. That setting
    // belongs to the whole process and keeps the folder in use, so it is put back before TearDown
    // deletes it.
    SetCurrentDirectoryW(dest_.c_str());
    ExtractOptions options;
    options.archiveName = U(archive);
    QuietCallbacks callbacks;
    const std::uint32_t code = RunEngine(options, callbacks);
    SetCurrentDirectoryW(previous);
    return code;
  }
  DWORD Attributes(const std::wstring& rel) {
    // Without the prefix the system would strip the final dot and look up "dots" instead of
    // "dots.". The prefix also turns off slash conversion, so rel needs backslashes.
    return GetFileAttributesW((L"\\\\?\\" + dest_ + L"\\" + rel).c_str());
  }

  std::wstring root_, dest_;
};

TEST_F(EngineWin32, DosAttributesTrailingDotsAndLongPaths) {
  // The relative name alone has 200 + 1 + 120 + 4 = 325 characters, over MAX_PATH (260), while
  // each component stays under the 255 a file system accepts.
  const std::string longFolder(200, 'f');
  const std::string longName = longFolder + "\\" + std::string(120, 'n') + ".txt";
  ASSERT_EQ(Run(DosZip({{"ro.txt", "read only", 0x21},
                        {"hidden.txt", "hidden", 0x22},
                        {"dots.\\", "", 0x10},
                        {"dots.\\inside.txt", "inside", 0x20},
                        {longName, "long", 0x20}})),
            0u);
  const DWORD ro = Attributes(L"ro.txt");
  // INVALID_FILE_ATTRIBUTES has every bit set, so a missing file would pass the read-only check
  // below.
  ASSERT_NE(ro, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(ro & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(Attributes(L"hidden.txt") & FILE_ATTRIBUTE_HIDDEN);
  const DWORD dots = Attributes(L"dots.");
  ASSERT_NE(dots, INVALID_FILE_ATTRIBUTES);  // the folder kept its trailing dot
  EXPECT_TRUE(dots & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_NE(Attributes(L"dots.\\inside.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(Attributes(std::wstring(longName.begin(), longName.end())), INVALID_FILE_ATTRIBUTES);
  // A read-only file can refuse deletion, so the attributes are cleared before TearDown.
  SetFileAttributesW((dest_ + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW((dest_ + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(EngineWin32, EntryTimeIsTheDosTimeAsLocalTime) {
  ASSERT_EQ(Run(DosZip({{"t.txt", "time", 0x20}})), 0u);
  // The third field is the day of the week, which the conversion ignores; the day of the month is
  // the 15.
  SYSTEMTIME local = {2021, 6, 0, 15, 10, 30, 44, 0}, utc;
  // A null zone means the machine's current one, so the expected value holds wherever the test
  // runs.
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  FILETIME expected, actual;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &expected));
  HANDLE h = CreateFileW((dest_ + L"\\t.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &actual));
  CloseHandle(h);
  EXPECT_EQ(CompareFileTime(&expected, &actual), 0);
}

TEST_F(EngineWin32, NamesThatLeaveTheDestinationLandInside) {
  ASSERT_EQ(Run(DosZip({{"..\\up.txt", "up", 0x20},
                        {"C:\\abs.txt", "abs", 0x20},
                        {"\\\\srv\\share\\unc.txt", "unc", 0x20},
                        {"x\\.. \\dots.txt", "dots", 0x20},
                        {"a:b:c.txt", "colon", 0x20}})),
            0u);
  // The climbing parts, drive, server and share are gone from the expected names. In "a:b:c.txt"
  // the leading "a:" goes like a drive and the remaining colon becomes an underscore.
  for (const wchar_t* name : {L"up.txt", L"abs.txt", L"unc.txt", L"dots.txt", L"b_c.txt"}) {
    EXPECT_NE(Attributes(name), INVALID_FILE_ATTRIBUTES) << name;
  }
  EXPECT_EQ(GetFileAttributesW((root_ + L"\\up.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((root_ + L"\\dots.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace qrx
