// The planted-DLL decision over both lists, and the warning text.
#include "startup/planted_dll_check.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qrx {
namespace {

// Which system copies load and which files lie beside the module; records
// every load in order.
class FakeProbe : public PlantedDllProbe {
 public:
  // Names are compared exactly, case included, so tests must spell them as the lists do.
  FakeProbe(std::set<std::u16string> systemCopies, std::set<std::u16string> beside)
      : system_copies_(std::move(systemCopies)), beside_(std::move(beside)) {}
  // The name is recorded before the answer is known, so `loads` also holds attempts that fail.
  bool LoadSystemCopy(std::u16string_view name) override {
    loads.emplace_back(name);
    return system_copies_.count(std::u16string(name)) != 0;
  }
  bool ExistsBesideModule(std::u16string_view name) override { return beside_.count(std::u16string(name)) != 0; }
  std::vector<std::u16string> loads;

 private:
  std::set<std::u16string> system_copies_;
  std::set<std::u16string> beside_;
};

// Stands for a system on which every first-list DLL loads from the system directory.
std::set<std::u16string> AllFirstList() { return {kFirstDllList.begin(), kFirstDllList.end()}; }

TEST(PlantedDllCheckTest, ListsHoldTheirNamesInOrder) {
  // Every name as the loader looks it up, in the order that decides which one
  // the warning names: a misspelt or missing name would go unchecked.
  const std::vector<std::u16string> first = {u"version.dll", u"DXGIDebug.dll", u"sfc_os.dll", u"SSPICLI.DLL",
                                             u"rsaenh.dll",  u"UXTheme.dll",   u"dwmapi.dll", u"cryptbase.dll"};
  const std::vector<std::u16string> second = {
      u"lpk.dll",         u"usp10.dll",     u"clbcatq.dll",  u"comres.dll",      u"ws2_32.dll",   u"ws2help.dll",
      u"psapi.dll",       u"ieframe.dll",   u"ntshrui.dll",  u"atl.dll",         u"setupapi.dll", u"apphelp.dll",
      u"userenv.dll",     u"netapi32.dll",  u"shdocvw.dll",  u"crypt32.dll",     u"msasn1.dll",   u"cryptui.dll",
      u"wintrust.dll",    u"shell32.dll",   u"secur32.dll",  u"cabinet.dll",     u"oleaccrc.dll", u"ntmarta.dll",
      u"profapi.dll",     u"WindowsCodecs.dll", u"srvcli.dll", u"cscapi.dll",    u"slc.dll",      u"imageres.dll",
      u"dnsapi.DLL",      u"iphlpapi.DLL",  u"WINNSI.DLL",   u"netutils.dll",    u"mpr.dll",      u"devrtl.dll",
      u"propsys.dll",     u"mlang.dll",     u"samcli.dll",   u"samlib.dll",      u"wkscli.dll",   u"dfscli.dll",
      u"browcli.dll",     u"rasadhlp.dll",  u"dhcpcsvc6.dll", u"dhcpcsvc.dll",   u"XmlLite.dll",  u"linkinfo.dll",
      u"cryptsp.dll",     u"RpcRtRemote.dll", u"aclui.dll",  u"dsrole.dll",      u"peerdist.dll"};
  // The comparison covers order and letter case, so reordering a list fails here even when no name
  // is lost.
  EXPECT_EQ(std::vector<std::u16string>(kFirstDllList.begin(), kFirstDllList.end()), first);
  EXPECT_EQ(std::vector<std::u16string>(kSecondDllList.begin(), kSecondDllList.end()), second);
}

TEST(PlantedDllCheckTest, DecisionTable) {
  struct Case {
    const char* what;
    // Major version in the high byte and minor in the low one: 0x601 is 6.1 and 0x502 is 5.2.
    std::uint32_t version;
    // False makes the second list count as well.
    bool defaultDirs;
    std::set<std::u16string> systemCopies;
    std::set<std::u16string> beside;
    // Empty means that nothing planted was found.
    std::u16string found;
  };
  // A first-list file counts when its system copy did not load, with DXGIDebug.dll counting either
  // way. The second list looks only at which files are present, and its find wins: with
  // version.dll and mpr.dll both beside the module, the result is mpr.dll. Within one list the
  // earlier name is reported.
  const Case cases[] = {
      {"nothing beside the module", 0x601, true, AllFirstList(), {}, u""},
      {"a planted copy is harmless when the system copy loaded", 0x601, true, AllFirstList(), {u"version.dll"}, u""},
      {"DXGIDebug.dll counts even when the system copy loaded", 0x601, true, AllFirstList(), {u"DXGIDebug.dll"},
       u"DXGIDebug.dll"},
      {"DXGIDebug.dll counts without a system copy", 0x601, true, {}, {u"DXGIDebug.dll"}, u"DXGIDebug.dll"},
      {"a first-list name without a system copy counts", 0x601, true, {u"version.dll"}, {u"dwmapi.dll"},
       u"dwmapi.dll"},
      {"before 6.0 the system copies do not make a name safe", 0x502, true, AllFirstList(), {u"version.dll"},
       u"version.dll"},
      {"two first-list files: the earlier in the list", 0x502, true, {}, {u"cryptbase.dll", u"UXTheme.dll"},
       u"UXTheme.dll"},
      {"second list ignored with default directories", 0x601, true, AllFirstList(), {u"lpk.dll"}, u""},
      {"second list checked without default directories", 0x601, false, AllFirstList(), {u"lpk.dll"}, u"lpk.dll"},
      {"a second-list find replaces a first-list find", 0x601, false, {}, {u"version.dll", u"mpr.dll"}, u"mpr.dll"},
      {"two second-list files: the earlier in the list", 0x601, false, AllFirstList(), {u"peerdist.dll", u"psapi.dll"},
       u"psapi.dll"},
      {"a first-list find stays without a second-list file", 0x601, false, {}, {u"rsaenh.dll"}, u"rsaenh.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProbe probe(c.systemCopies, c.beside);
    EXPECT_EQ(FindPlantedDll(c.version, c.defaultDirs, probe), c.found);
  }
}

TEST(PlantedDllCheckTest, SystemCopiesAreLoadedOnlyFromVersionSixOn) {
  // Nothing lies beside the module, so the walk is not cut short and must reach the end of the
  // first list.
  FakeProbe modern(AllFirstList(), {});
  FindPlantedDll(0x600, true, modern);
  // Every first-list DLL is loaded, so later imports of these names bind to the system copies.
  EXPECT_EQ(modern.loads, std::vector<std::u16string>(kFirstDllList.begin(), kFirstDllList.end()));

  // 0x5FF is the highest value below 6.0, which pins the boundary from the other side.
  FakeProbe old(AllFirstList(), {});
  FindPlantedDll(0x5FF, true, old);
  EXPECT_TRUE(old.loads.empty());

  // The walk ends at the first find. DXGIDebug.dll is second in the list, and its system copy is
  // still loaded before the file beside the module is looked for.
  FakeProbe stopped(AllFirstList(), {u"DXGIDebug.dll"});
  FindPlantedDll(0x601, true, stopped);
  EXPECT_EQ(stopped.loads, (std::vector<std::u16string>{u"version.dll", u"DXGIDebug.dll"}));
}

TEST(PlantedDllCheckTest, WarningNamesDllFolderAndModule) {
  // The three %s are filled in a fixed order: DLL name, folder, module file name. A translated
  // format has to keep that order.
  const char16_t format[] = u"Please remove %s from folder %s. It is unsecure to run %s until it is done.";
  // The folder and the file name are both cut from the module path at its last backslash, which is
  // dropped except for a drive root.
  EXPECT_EQ(PlantedDllWarningText(format, u"version.dll", u"C:\\Users\\Ann\\Downloads\\setup.exe"),
            u"Please remove version.dll from folder C:\\Users\\Ann\\Downloads. It is unsecure to run setup.exe "
            u"until it is done.");
  // The console format puts its words in a different order but takes the same three values in the
  // same sequence.
  EXPECT_EQ(PlantedDllWarningText(kConsoleWarningFormat, u"lpk.dll", u"C:\\Users\\Ann\\Downloads\\setup.exe"),
            u"Please remove lpk.dll from C:\\Users\\Ann\\Downloads folder. It is unsecure to run setup.exe until it "
            u"is done.");
  // A drive root keeps its backslash.
  EXPECT_EQ(PlantedDllWarningText(u"%s|%s|%s", u"lpk.dll", u"D:\\setup.exe"), u"lpk.dll|D:\\|setup.exe");
}

}  // namespace
}  // namespace qrx
