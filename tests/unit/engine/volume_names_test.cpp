/*
 * Checks how volume names are derived from an archive's name: the extension is replaced by a
 * zero-based index plus one, padded to two digits, and the zipx family gets its own prefix.
 */
#include <gtest/gtest.h>

#include "engine/archive_input.h"

namespace qrx {
namespace {

TEST(VolumeNames, NumberedFromOneWithZipxVariant) {
  EXPECT_EQ(VolumeName(u"C:\\d\\setup.exe", 0), u"C:\\d\\setup.z01");
  EXPECT_EQ(VolumeName(u"C:\\d\\setup.exe", 1), u"C:\\d\\setup.z02");
  EXPECT_EQ(VolumeName(u"setup.exe", 99), u"setup.z100");
  EXPECT_EQ(VolumeName(u"setup.exe", 0xFFFFFFFF), u"setup.z4294967296");  // volume numbers are unsigned
  EXPECT_EQ(LastVolumeName(u"C:\\d\\setup.exe"), u"C:\\d\\setup.zip");
  EXPECT_EQ(VolumeName(u"a\\setup.zipx", 0), u"a\\setup.zx01");
  // A volume's own name in capitals also works as input; the new extension comes out in lower
  // case.
  EXPECT_EQ(VolumeName(u"a\\setup.ZX01", 1), u"a\\setup.zx02");
  EXPECT_EQ(LastVolumeName(u"a\\setup.zx01"), u"a\\setup.zipx");
  EXPECT_EQ(VolumeName(u"dir.d\\name", 0), u"dir.d\\name.z01");  // a dot in a folder is no extension
  EXPECT_FALSE(IsZipxArchiveName(u"a.zip"));
  EXPECT_FALSE(IsZipxArchiveName(u"a.zipxy"));
  EXPECT_TRUE(IsZipxArchiveName(u"a.ZIPX"));
}

}  // namespace
}  // namespace qrx
