// The whole engine on encrypted archives that p7zip and Info-ZIP zip wrote
// (make_fixtures.py makes them, and the variants of single fields), with the
// password given in advance or through OnPasswordNeeded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/error_tracker.h"
#include "foundation/message_sink.h"
#include "foundation/protected_password.h"
#include "code_paths.h"

namespace qrx {
namespace {

namespace fs = std::filesystem;

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordingSink : public MessageSink {
 public:
  void AppendErrorLine(std::u16string_view line) override { lines.emplace_back(line); }
  void PumpOneMessage() override {}
  int ShowBox(std::u16string_view text, std::u16string_view, std::uint32_t) override {
    boxes.emplace_back(text);
    return kBoxAnswerOk;
  }
  int CountLines(const std::u16string& part) const {
    int n = 0;
    for (const auto& line : lines) n += line.find(part) != std::u16string::npos;
    return n;
  }

  std::vector<std::u16string> lines;
  std::vector<std::u16string> boxes;
};

// Answers the password prompts in turn; when the answers run out it cancels,
// as the dialog does (store emptied, cancel flag set, false). The wrong
// passwords the tests give ("wrong", "Secret") are those make_fixtures.py
// makes every archive refuse at its first check: a random encryption header
// would otherwise let one through at times, to fail only at the checksum.
class PromptingCallbacks : public QuietEngineCallbacks {
 public:
  explicit PromptingCallbacks(std::vector<std::u16string> answers) : answers_(std::move(answers)) {}

  bool OnEntryStatus(const std::u16string&, bool) override { return !cancelled_; }
  bool IsCancelRequested() override { return cancelled_; }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override {
    return kReplace;
  }
  bool OnPasswordNeeded(int kind, const std::u16string& entryName,
                        ProtectedPassword& store) override {
    EXPECT_EQ(kind, 1);
    askedFor.push_back(entryName);
    if (askedFor.size() > answers_.size()) {
      store.Clear();
      cancelled_ = true;
      return false;
    }
    store.Set(answers_[askedFor.size() - 1].c_str());
    return true;
  }

  std::vector<std::u16string> askedFor;

 private:
  std::vector<std::u16string> answers_;
  bool cancelled_ = false;
};

class EncryptedArchive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new fs::path(fs::temp_directory_path() /
                             ("qrx_crypto_fixtures_" + std::to_string(::getpid())));
    std::string command = "python3 " QRX_SOURCE_DIR "/tests/unit/engine/crypto/make_fixtures.py " +
                          fixtures_->string();
    ASSERT_EQ(std::system(command.c_str()), 0) << "needs p7zip and Info-ZIP zip: " << command;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*fixtures_);
    delete fixtures_;
  }

  void SetUp() override {
    output_ = *fixtures_ / ("out_" + std::string(::testing::UnitTest::GetInstance()
                                                      ->current_test_info()->name()));
    fs::remove_all(output_);
    fs::create_directories(output_);
    Errors().SetSink(&sink_);
  }
  void TearDown() override {
    Errors().SetSink(nullptr);
    fs::remove_all(output_);
  }

  // Runs the engine on `archive` into a fresh folder; `advance` non-empty
  // supplies that password in advance.
  std::uint32_t Extract(const std::string& archive, PromptingCallbacks& callbacks,
                        const std::u16string& advance = u"", bool noPrompt = false) {
    ExtractOptions options;
    options.noPasswordPrompt = noPrompt;
    options.archiveName = Widen((*fixtures_ / archive).string());
    options.overwriteMode = 1;
    ProtectedPassword advancePassword;
    if (!advance.empty()) {
      advancePassword.Set(advance.c_str());
      options.advancePassword = &advancePassword;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(output_);
    std::uint32_t code = RunEngine(options, callbacks);
    fs::current_path(previous);
    return code;
  }

  std::string Extracted(const std::string& name) const { return ReadFile(output_ / name); }
  bool Exists(const std::string& name) const { return fs::exists(output_ / name); }
  std::string Plain() const { return ReadFile(*fixtures_ / "plain.bin"); }

  static fs::path* fixtures_;
  fs::path output_;
  RecordingSink sink_;
};

fs::path* EncryptedArchive::fixtures_ = nullptr;

// Every scheme and strength, and both traditional check bytes: p7zip writes no
// data descriptor (CRC check byte), Info-ZIP always does (time check byte).
// The AES members are AE-2 with a CRC field of 0; ae1.zip carries its CRC.
TEST_F(EncryptedArchive, OpensWhatEachToolWrote) {
  test::OnEveryCodePath([&] {
    for (const char* archive : {"aes128.zip", "aes192.zip", "aes256.zip", "ae1.zip",
                                "zipcrypto_7z.zip", "zipcrypto_zip.zip"}) {
      for (bool inAdvance : {true, false}) {
        PromptingCallbacks callbacks({u"secret"});
        std::uint32_t code = Extract(archive, callbacks, inAdvance ? u"secret" : u"");
        EXPECT_EQ(code, 0u) << archive;
        EXPECT_TRUE(Extracted("plain.bin") == Plain()) << archive;
        EXPECT_EQ(callbacks.askedFor.size(), inAdvance ? 0u : 1u) << archive;
        fs::remove(output_ / "plain.bin");
      }
    }
  });
  EXPECT_TRUE(sink_.lines.empty());
}

// Decryption feeds the decoder: the compressed bytes it takes are plain.
TEST_F(EncryptedArchive, CompressedMembersDecryptThenDecode) {
  test::OnEveryCodePath([&] {
    for (const char* archive : {"aes256_deflated.zip", "zipcrypto_deflated.zip", "aes256_lzma.zip"}) {
      PromptingCallbacks callbacks({});
      EXPECT_EQ(Extract(archive, callbacks, u"secret"), 0u) << archive;
      EXPECT_TRUE(Extracted("text.txt") == ReadFile(*fixtures_ / "text.txt")) << archive;
      fs::remove(output_ / "text.txt");
    }
  });
}

// The password is typed as text; the archive holds it in code page 1252 or in
// UTF-8. The first try (ANSI) fits one, the retry (UTF-8) the other.
TEST_F(EncryptedArchive, NonAsciiPasswordInEitherEncoding) {
  for (const char* archive : {"nonascii_cp1252.zip", "nonascii_utf8.zip"}) {
    PromptingCallbacks callbacks({u"\u00e4pfel\u20ac"});
    EXPECT_EQ(Extract(archive, callbacks), 0u) << archive;
    EXPECT_TRUE(Extracted("plain.bin") == Plain()) << archive;
    EXPECT_TRUE(sink_.boxes.empty()) << archive;
    fs::remove(output_ / "plain.bin");
  }
}

// A wrong answer shows the box and asks again; the second member reuses the
// accepted password without asking.
TEST_F(EncryptedArchive, WrongPasswordAsksAgainThenServesTheNextMember) {
  PromptingCallbacks callbacks({u"wrong", u"secret"});
  EXPECT_EQ(Extract("aes256_two.zip", callbacks), 0u);
  EXPECT_EQ(callbacks.askedFor, (std::vector<std::u16string>{u"plain.bin", u"plain.bin"}));
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(sink_.boxes[0], u"Incorrect password for plain.bin");
  EXPECT_TRUE(Extracted("plain.bin") == Plain());
  EXPECT_EQ(Extracted("second.txt"), "the second member\n");
}

TEST_F(EncryptedArchive, CancelledPromptEndsTheRun) {
  for (const char* archive : {"aes128.zip", "zipcrypto_zip.zip"}) {
    PromptingCallbacks callbacks({u"wrong"});
    EXPECT_EQ(Extract(archive, callbacks), 255u) << archive;
    EXPECT_EQ(callbacks.askedFor.size(), 2u) << archive;
    EXPECT_FALSE(Exists("plain.bin")) << archive;
  }
}

// A wrong password given in advance is not asked for again: the member is
// skipped with one line, and every member failing makes ResultAllBadPassword.
TEST_F(EncryptedArchive, WrongPasswordInAdvanceSkipsTheMember) {
  for (const char* archive : {"aes256.zip", "zipcrypto_7z.zip", "nonascii_utf8.zip"}) {
    sink_.lines.clear();
    PromptingCallbacks callbacks({});
    EXPECT_EQ(Extract(archive, callbacks, u"Secret"), 1u) << archive;
    EXPECT_TRUE(callbacks.askedFor.empty()) << archive;
    EXPECT_TRUE(sink_.boxes.empty()) << archive;
    EXPECT_EQ(sink_.CountLines(u"Incorrect password for plain.bin"), 1) << archive;
    EXPECT_FALSE(Exists("plain.bin")) << archive;
  }
  // Nor for the members after the first.
  sink_.lines.clear();
  PromptingCallbacks callbacks({});
  EXPECT_EQ(Extract("aes256_two.zip", callbacks, u"Secret"), 1u);
  EXPECT_TRUE(callbacks.askedFor.empty());
  EXPECT_EQ(sink_.CountLines(u"Incorrect password for plain.bin"), 1);
  EXPECT_EQ(sink_.CountLines(u"Incorrect password for second.txt"), 1);
  EXPECT_FALSE(Exists("second.txt"));
}

// Without a prompt (the unattended mode): without a password in advance each
// encrypted member fails as with a wrong one, without a prompt or a box; with
// the right one in advance it extracts.
TEST_F(EncryptedArchive, NoPromptFailsEncryptedMembersAsAWrongPassword) {
  PromptingCallbacks callbacks({u"secret"});
  EXPECT_EQ(Extract("aes256_two.zip", callbacks, u"", true), 1u);
  EXPECT_TRUE(callbacks.askedFor.empty());
  EXPECT_TRUE(sink_.boxes.empty());
  EXPECT_EQ(sink_.CountLines(u"Incorrect password for plain.bin"), 1);
  EXPECT_EQ(sink_.CountLines(u"Incorrect password for second.txt"), 1);
  EXPECT_FALSE(Exists("plain.bin"));
  PromptingCallbacks again({});
  EXPECT_EQ(Extract("aes256_two.zip", again, u"secret", true), 0u);
  EXPECT_EQ(Extracted("second.txt"), "the second member\n");
}

// Damage the authentication code or the CRC catches: the file is removed.
TEST_F(EncryptedArchive, DamagedMembersFailTheirCheck) {
  for (const char* archive : {"aes_tampered.zip", "ae1_bad_crc.zip"}) {
    sink_.lines.clear();
    PromptingCallbacks callbacks({});
    EXPECT_EQ(Extract(archive, callbacks, u"secret"), 3u) << archive;
    EXPECT_EQ(sink_.CountLines(u"Checksum error in the encrypted file plain.bin"), 1) << archive;
    EXPECT_FALSE(Exists("plain.bin")) << archive;
  }
}

// An AE-2 member has no CRC to catch a decoder failure; the failure itself must.
TEST_F(EncryptedArchive, BadDeflateDataBehindAMatchingCodeFails) {
  PromptingCallbacks callbacks({});
  EXPECT_EQ(Extract("ae2_cut_deflate.zip", callbacks, u"secret"), 3u);
  EXPECT_EQ(sink_.CountLines(u"Checksum error in the encrypted file text.txt"), 1);
  EXPECT_FALSE(Exists("text.txt"));
}

// The member's data ends with the first input block; its code is read from the next.
TEST_F(EncryptedArchive, AuthenticationCodeInTheNextInputBlock) {
  PromptingCallbacks callbacks({});
  EXPECT_EQ(Extract("aes_block_end.zip", callbacks, u"secret"), 0u);
  EXPECT_TRUE(Extracted("block.bin") == ReadFile(*fixtures_ / "block.bin"));
  EXPECT_TRUE(sink_.lines.empty());
}

TEST_F(EncryptedArchive, MemberTooShortForItsAuthenticationCode) {
  PromptingCallbacks callbacks({});
  EXPECT_EQ(Extract("aes_too_short.zip", callbacks, u"secret"), 3u);
  EXPECT_EQ(sink_.CountLines(u"The file \"tiny.txt\" header is corrupt"), 1);
  EXPECT_FALSE(Exists("tiny.txt"));
}

}  // namespace
}  // namespace qrx
