// The input block: member limits with held-back bytes, seeking inside and
// outside the loaded block, and the end-record search at block edges.
#include <gtest/gtest.h>

#include <memory>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_result.h"
#include "engine/extract_options.h"
#include "engine_test_support.h"
#include "foundation/disk_file.h"

namespace qrx {
namespace {

using namespace test;

// Checks buffered archive reading by writing known bytes to a temporary file, reading them back
// through the extraction context and comparing the result with the same slice of the source. Tests
// that use the context call Open first, since it builds the context and its buffer. A member is
// then read by seeking, taking its bytes under a limit, and restoring the input before ordinary
// reading goes on. The later tests place small archives at chosen offsets to check how the end
// record, the certificate table and the archive comment are found.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  // i * 31 alone repeats every 256 bytes, so the same offset in two blocks would hold the same
  // byte. The i / 251 term shifts it: byte 0 is 0, byte 8192 is 32, and data from a wrong block
  // shows up.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
  return s;
}

class InputFixture : public ::testing::Test {
 protected:
  // Each call starts with a new context, so one test can open several archives in turn. A failed
  // ASSERT_TRUE leaves only this helper, not the test that called it.
  void Open(const std::string& bytes) {
    file_ = dir_.path() / "archive.bin";
    WriteAll(file_, bytes);
    ctx_ = std::make_unique<ExtractionContext>();
    ctx_->inputBlock.reset(new std::uint8_t[kInputBlockSize + kInputHoldSize]);
    ctx_->inputPointer = ctx_->inputBlock.get();
    // Block positions are file offsets, and 0 would be that of the first block; -1 matches none.
    ctx_->blockPosition = -1;
    options_.archiveName = U16(file_.string());
    ctx_->options = &options_;
    ctx_->callbacks = &callbacks_;
    ASSERT_TRUE(OpenArchiveFile(*ctx_));
  }
  // Reads from the current position until the limit makes TakeMemberByte return a negative value.
  // The input stays limited afterwards, so the caller restores it before reading on.
  std::string TakeMember(std::int64_t length) {
    ctx_->memberBytesLeft = length;
    LimitInputToMember(*ctx_);
    std::string got;
    for (int b; (b = TakeMemberByte(*ctx_)) >= 0;) got.push_back(static_cast<char>(b));
    return got;
  }

  TempDir dir_;
  fs::path file_;
  std::unique_ptr<ExtractionContext> ctx_;
  ExtractOptions options_;
  ScriptedCallbacks callbacks_;
};

TEST_F(InputFixture, MemberEndingInsideTheBlockHoldsBackTheRest) {
  const std::string data = Pattern(20000);
  Open(data);
  ASSERT_EQ(SeekArchive(*ctx_, 100), ResultOk);
  EXPECT_EQ(TakeMember(50), data.substr(100, 50));
  RestoreInputAfterMember(*ctx_);
  char next[20];
  ASSERT_EQ(ReadArchiveBytes(*ctx_, next, 20), 20);
  EXPECT_EQ(std::string(next, 20), data.substr(150, 20));  // unchanged, right behind the member
}

// The member runs from 8000 to 16999 and touches three blocks: 192 bytes up to 8192, one whole
// block of 8192, and 616 bytes after 16384.
TEST_F(InputFixture, MemberCrossingBlocksIsReadWithoutAGap) {
  const std::string data = Pattern(30000);
  Open(data);
  ASSERT_EQ(SeekArchive(*ctx_, 8000), ResultOk);
  EXPECT_EQ(TakeMember(9000), data.substr(8000, 9000));
  RestoreInputAfterMember(*ctx_);
  char next[10];
  ASSERT_EQ(ReadArchiveBytes(*ctx_, next, 10), 10);
  EXPECT_EQ(std::string(next, 10), data.substr(17000, 10));
}

TEST_F(InputFixture, UnconsumedMemberBytesComeBackAfterRestore) {
  const std::string data = Pattern(9000);
  Open(data);
  ASSERT_EQ(SeekArchive(*ctx_, 10), ResultOk);
  ctx_->memberBytesLeft = 100;
  LimitInputToMember(*ctx_);
  for (int i = 0; i < 40; ++i) TakeMemberByte(*ctx_);
  RestoreInputAfterMember(*ctx_);
  // 40 of the 100 bytes were taken, which leaves 60. The next read starts at 10 + 40 = 50 without
  // another seek.
  EXPECT_EQ(ctx_->memberBytesLeft, 60);
  EXPECT_EQ(TakeMember(60), data.substr(50, 60));
}

TEST_F(InputFixture, SeekInsideTheLoadedBlockMovesOnlyThePointer) {
  Open(Pattern(20000));
  ASSERT_EQ(SeekArchive(*ctx_, 10), ResultOk);
  // Taken after the first seek has loaded the block at 0, so a later change would reveal file
  // access.
  const std::int64_t filePosition = ctx_->archiveFile->Tell();
  ASSERT_EQ(SeekArchive(*ctx_, 5000), ResultOk);
  EXPECT_EQ(ctx_->archiveFile->Tell(), filePosition);  // no read, no seek
  EXPECT_EQ(ctx_->blockPosition, 0);
  ASSERT_EQ(SeekArchive(*ctx_, 9000), ResultOk);
  EXPECT_EQ(ctx_->blockPosition, 8192);
  EXPECT_EQ(InputFilePosition(*ctx_), 9000);
  EXPECT_EQ(SeekArchive(*ctx_, -1), ResultBadArchive);
  // The file has offsets 0 to 19999, so its length is already past the end. INT64_MAX checks that
  // the range test does not overflow.
  EXPECT_EQ(SeekArchive(*ctx_, 20000), ResultEndOfArchive);
  EXPECT_EQ(SeekArchive(*ctx_, INT64_MAX), ResultEndOfArchive);
}

// An empty archive's end record at `at` in a file of `length` bytes.
std::string EmptyArchiveAt(std::size_t at, std::size_t length) {
  std::string file(length, 'x');
  std::string record;
  Put32(record, 0x06054B50);
  // Signature and zeros make 22 bytes, the size of an end record without a comment. `at` + 22 must
  // not exceed `length`, or the file would grow.
  record += std::string(18, '\0');
  file.replace(at, record.size(), record);
  return file;
}

TEST_F(InputFixture, EndRecordFoundAtBlockEdges) {
  struct Case { std::size_t at, length; const char* what; };
  // Blocks start at multiples of 8192. A signature at 16382 or 8190 has two bytes on each side of
  // a boundary; the record at 16372 ends at 16394, exactly the end of the file, with 10 bytes in
  // the last block.
  const Case cases[] = {
      {78, 100, "file smaller than a block"},
      {16382, 16384 + 100, "signature crossing into the tail (hold area)"},
      {8190, 8192 * 3 + 8, "signature crossing into the next full block"},
      {16372, 16384 + 10, "record ending in a tail too short to search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(EmptyArchiveAt(c.at, c.length));
    EXPECT_EQ(LocateArchive(*ctx_), ResultOk);
    EXPECT_EQ(ctx_->realEndOffset, static_cast<std::int64_t>(c.at));
  }
}

// A PE32+ image of 4096 bytes whose certificate table starts at `certificates`.
std::string ModuleImage(std::uint32_t certificates) { return SignedImage(4096, certificates); }

TEST_F(InputFixture, CentralDirectoryInsideTheSignatureAreaIsRejected) {
  auto module = ModuleImage;
  const std::string archive = MiniZip({{"a.txt", "A"}});
  Open(module(100000) + archive);
  EXPECT_EQ(CertificateTableOffset(*ctx_->archiveFile), 100000u);
  EXPECT_EQ(LocateArchive(*ctx_), ResultOk);
  EXPECT_EQ(ctx_->extraBytes, 4096);
  Open(module(4100) + archive);  // the table would start before the central directory
  EXPECT_EQ(LocateArchive(*ctx_), ResultError);  // so would the end record: none is found
  // An end record before the table that places the directory in it.
  std::string late = archive;
  const auto certificates = static_cast<std::uint32_t>(4096 + archive.size());
  const auto put32 = [&late](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) late[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(late.size() - 10, 52);                // central directory size: one byte too many
  put32(late.size() - 6, certificates + 50);  // central directory offset
  Open(module(certificates) + late + std::string(5000, '\0'));
  EXPECT_EQ(LocateArchive(*ctx_), ResultBadArchive);
  Open(std::string(4096, 'z') + archive);  // no image: no table, no check
  EXPECT_EQ(CertificateTableOffset(*ctx_->archiveFile), 0u);
  EXPECT_EQ(LocateArchive(*ctx_), ResultOk);
}

// A signed installer with a second archive hidden in its certificate table,
// which the signature does not cover: its end record claims a split archive
// (volumes beside the file) and its comment another script. Neither counts.
TEST_F(InputFixture, CertificateTableCannotNameTheArchive) {
  const std::string archive = MiniZip({{"app.exe", "genuine"}}, "", "Title=Genuine");
  std::string hidden = MiniZip({{"app.exe", "swapped"}}, "", "Title=Swapped");
  hidden[hidden.size() - 13 - 22 + 4] = 1;  // number of this disk: a split archive's last volume
  const auto certificates = static_cast<std::uint32_t>(4096 + archive.size());
  const std::string file = ModuleImage(certificates) + archive + hidden + std::string(300, '\0');
  Open(file);
  ASSERT_EQ(LocateArchive(*ctx_), ResultOk);
  EXPECT_FALSE(ctx_->multiVolume);
  EXPECT_LT(ctx_->realEndOffset, static_cast<std::int64_t>(certificates));
  EXPECT_EQ(ctx_->archiveLength, static_cast<std::int64_t>(certificates));
  // Reads and seeks end at the table, whatever the file holds behind it.
  ASSERT_EQ(SeekArchive(*ctx_, static_cast<std::int64_t>(archive.size()) - 10), ResultOk);
  char tail[64];
  EXPECT_EQ(ReadArchiveBytes(*ctx_, tail, sizeof tail), 10);
  EXPECT_EQ(SeekArchive(*ctx_, static_cast<std::int64_t>(archive.size()) + 4), ResultEndOfArchive);

  const fs::path path = dir_.path() / "signed.exe";
  WriteAll(path, file);
  ArchiveComment comment = ReadArchiveComment(U16(path.string()));
  EXPECT_EQ(U8(comment.text), "Title=Genuine");
  // Only a record inside the table: no script, and the comment is named corrupt.
  WriteAll(path, ModuleImage(4100) + archive);
  comment = ReadArchiveComment(U16(path.string()));
  EXPECT_TRUE(comment.present);
  EXPECT_TRUE(comment.text.empty());
}

TEST_F(InputFixture, ArchiveCommentIsReadBehindAnImage) {
  const fs::path path = dir_.path() / "module.exe";
  // The 70000 leading bytes put the archive several blocks into the file, so its comment cannot be
  // found from the first block alone.
  WriteAll(path, Pattern(70000) + MiniZip({{"a.txt", "A"}}, "", ";script\r\nTitle=x"));
  const ArchiveComment comment = ReadArchiveComment(U16(path.string()));
  EXPECT_TRUE(comment.present);
  EXPECT_EQ(U8(comment.text), ";script\r\nTitle=x");
  WriteAll(path, MiniZip({{"a.txt", "A"}}));
  EXPECT_FALSE(ReadArchiveComment(U16(path.string())).present);
}

}  // namespace
}  // namespace qrx
