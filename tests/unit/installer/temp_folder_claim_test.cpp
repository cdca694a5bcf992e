#include "installer/temp_folder_claim.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "session/sfx_session.h"
#include "fake_script_host.h"

namespace qrx {
namespace {

// One file system shared by every installer of a test: a name is made once.
struct FakeFolders {
  std::set<std::u16string> existing;
  std::set<std::u16string> refused;  // creating these fails for another reason (access denied)
  std::vector<std::u16string> tried;

  FolderMaker Maker() {
    return [this](const std::u16string& folder) {
      tried.push_back(folder);
      if (refused.count(folder)) return FolderCreation::Failed;
      return existing.insert(folder).second ? FolderCreation::Created : FolderCreation::NameTaken;
    };
  }
};

// A TempMode run whose folder name was chosen at dialog start.
void ChooseFolder(SfxSession& session, const std::u16string& chosen) {
  session.temp_mode = true;
  session.temp_folder = chosen;
}

TEST(TempFolderClaim, NextNameInTheSeries) {
  struct Case {
    std::u16string folder;
    std::u16string next;
  } cases[] = {
      {u"C:\\Temp\\QrxSFX0", u"C:\\Temp\\QrxSFX1"},
      {u"C:\\Temp\\QrxSFX9", u"C:\\Temp\\QrxSFX10"},
      {u"D:/tmp/QrxSFX41", u"D:/tmp/QrxSFX42"},
      {u"C:\\Temp\\QrxSFX4294967294", u"C:\\Temp\\QrxSFX4294967295"},
      {u"C:\\Temp\\QrxSFX4294967295", u""},  // the series' last number
      {u"C:\\Temp\\QrxSFX99999999999", u""},
      {u"C:\\Temp\\QrxSFX", u""},
      {u"C:\\Temp\\QrxSFX1a", u""},
      {u"C:\\Temp\\qrxsfx1", u""},  // never a name the search makes
      {u"C:\\Temp\\Setup1", u""},
      {u"C:\\QrxSFX3\\sub", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(NextTempFolderName(c.folder), c.next) << test::Narrow(c.folder);
}

TEST(TempFolderClaim, TwoInstallersThatChoseTheSameNameGetAFolderEach) {
  FakeFolders disk;
  disk.existing = {u"C:\\Temp\\QrxSFX4"};  // left by someone else meanwhile
  SfxSession first;
  ChooseFolder(first, u"C:\\Temp\\QrxSFX3");
  SfxSession second;
  ChooseFolder(second, u"C:\\Temp\\QrxSFX3");
  EXPECT_TRUE(NeedsTempFolderClaim(first));

  EXPECT_TRUE(ClaimTempFolder(first, disk.Maker()));
  EXPECT_EQ(first.temp_folder, u"C:\\Temp\\QrxSFX3");
  EXPECT_TRUE(ClaimTempFolder(second, disk.Maker()));
  EXPECT_EQ(second.temp_folder, u"C:\\Temp\\QrxSFX5");
  EXPECT_EQ(disk.tried, (std::vector<std::u16string>{u"C:\\Temp\\QrxSFX3", u"C:\\Temp\\QrxSFX3",
                                                     u"C:\\Temp\\QrxSFX4", u"C:\\Temp\\QrxSFX5"}));
  for (const SfxSession* session : {&first, &second}) {
    EXPECT_TRUE(session->temp_folder_created);
    EXPECT_TRUE(MayInstallIntoDestination(*session));
    EXPECT_FALSE(NeedsTempFolderClaim(*session));  // made once per run
  }
}

TEST(TempFolderClaim, FolderThatCannotBeMadeIsNotOurs) {
  // Another failure than a taken name ends the claim at once: no other name is tried.
  FakeFolders disk;
  disk.existing = {u"C:\\Temp\\QrxSFX0"};
  disk.refused = {u"C:\\Temp\\QrxSFX1"};
  SfxSession session;
  ChooseFolder(session, u"C:\\Temp\\QrxSFX0");
  EXPECT_FALSE(ClaimTempFolder(session, disk.Maker()));
  EXPECT_EQ(session.temp_folder, u"C:\\Temp\\QrxSFX1");
  EXPECT_EQ(disk.tried.size(), 2u);
  EXPECT_FALSE(session.temp_folder_created);
  EXPECT_FALSE(MayInstallIntoDestination(session));

  // The end of the series: every name taken up to the last number.
  FakeFolders full;
  full.existing = {u"C:\\Temp\\QrxSFX4294967295"};
  SfxSession last;
  ChooseFolder(last, u"C:\\Temp\\QrxSFX4294967295");
  EXPECT_FALSE(ClaimTempFolder(last, full.Maker()));
  EXPECT_EQ(last.temp_folder, u"C:\\Temp\\QrxSFX4294967295");
  EXPECT_FALSE(MayInstallIntoDestination(last));
}

TEST(TempFolderClaim, OnlyTempModeInstallationsNeedTheirOwnFolder) {
  SfxSession plain;
  plain.temp_folder = u"C:\\Temp\\QrxSFX0";  // without TempMode the folder plays no part
  EXPECT_FALSE(NeedsTempFolderClaim(plain));
  EXPECT_TRUE(MayInstallIntoDestination(plain));

  SfxSession cancelled;
  ChooseFolder(cancelled, u"");  // the question was answered No
  EXPECT_FALSE(NeedsTempFolderClaim(cancelled));
  EXPECT_TRUE(MayInstallIntoDestination(cancelled));

  SfxSession unclaimed;
  ChooseFolder(unclaimed, u"C:\\Temp\\QrxSFX0");
  EXPECT_TRUE(NeedsTempFolderClaim(unclaimed));
  EXPECT_FALSE(MayInstallIntoDestination(unclaimed));
}

}  // namespace
}  // namespace qrx
