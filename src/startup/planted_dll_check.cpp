// The planted-DLL lists and the decision over them.
#include "startup/planted_dll_check.h"

#include "foundation/path_name.h"
#include "foundation/text_compare.h"
#include "foundation/text_format.h"

namespace qrx {

// The number of names must match kFirstDllListSize: one too many does not compile, one too few
// leaves a null pointer that FindPlantedDll would read as text.
const std::array<const char16_t*, kFirstDllListSize> kFirstDllList = {
    u"version.dll", u"DXGIDebug.dll", u"sfc_os.dll", u"SSPICLI.DLL",
    u"rsaenh.dll",  u"UXTheme.dll",   u"dwmapi.dll", u"cryptbase.dll",
};

// Adding or removing a name means changing kSecondDllListSize too, for the same reason.
const std::array<const char16_t*, kSecondDllListSize> kSecondDllList = {
    u"lpk.dll",        u"usp10.dll",      u"clbcatq.dll",  u"comres.dll",       u"ws2_32.dll",
    u"ws2help.dll",    u"psapi.dll",      u"ieframe.dll",  u"ntshrui.dll",      u"atl.dll",
    u"setupapi.dll",   u"apphelp.dll",    u"userenv.dll",  u"netapi32.dll",     u"shdocvw.dll",
    u"crypt32.dll",    u"msasn1.dll",     u"cryptui.dll",  u"wintrust.dll",     u"shell32.dll",
    u"secur32.dll",    u"cabinet.dll",    u"oleaccrc.dll", u"ntmarta.dll",      u"profapi.dll",
    u"WindowsCodecs.dll", u"srvcli.dll",  u"cscapi.dll",   u"slc.dll",          u"imageres.dll",
    u"dnsapi.DLL",     u"iphlpapi.DLL",   u"WINNSI.DLL",   u"netutils.dll",     u"mpr.dll",
    u"devrtl.dll",     u"propsys.dll",    u"mlang.dll",    u"samcli.dll",       u"samlib.dll",
    u"wkscli.dll",     u"dfscli.dll",     u"browcli.dll",  u"rasadhlp.dll",     u"dhcpcsvc6.dll",
    u"dhcpcsvc.dll",   u"XmlLite.dll",    u"linkinfo.dll", u"cryptsp.dll",      u"RpcRtRemote.dll",
    u"aclui.dll",      u"dsrole.dll",     u"peerdist.dll",
};

namespace {

constexpr std::uint32_t kFirstVersionWithSafeSystemCopies = 0x600;

// A debugging layer that graphics code loads from beside the module even when
// the system has a copy: its presence always counts.
bool AlwaysCounts(std::u16string_view name) { return CompareNoCase(name, u"DXGIDebug.dll") == 0; }

}  // namespace

// When both lists have a hit, the later one is reported: with version.dll and lpk.dll beside the
// module and no default directories, the result is "lpk.dll". If the second list finds nothing,
// the first find stands.
std::u16string FindPlantedDll(std::uint32_t systemVersion, bool hasDefaultDirs, PlantedDllProbe& probe) {
  std::u16string found;
  for (const char16_t* name : kFirstDllList) {
    // The system copy is loaded first so that later imports of the name bind to it.
    const bool safe = systemVersion >= kFirstVersionWithSafeSystemCopies && probe.LoadSystemCopy(name) &&
                      !AlwaysCounts(name);
    // The order of the tests above matters. Before 0x600 no system copy is loaded at all, while
    // from 0x600 on DXGIDebug.dll is loaded too, though it still goes on to the file check. A copy
    // that fails to load leaves its name to that check as well.
    if (safe) continue;
    if (probe.ExistsBesideModule(name)) {
      found = name;
      break;
    }
  }
  if (hasDefaultDirs) return found;
  for (const char16_t* name : kSecondDllList) {
    if (probe.ExistsBesideModule(name)) {
      found = name;
      break;
    }
  }
  return found;
}

std::u16string PlantedDllWarningText(std::u16string_view format, std::u16string_view dll,
                                     std::u16string_view modulePath) {
  // RemoveNamePart edits its argument, so it works on a copy; modulePath is still needed whole for
  // the file name. The values go in the order DLL, folder, module name, which a format text has to
  // follow.
  std::u16string folder(modulePath);
  RemoveNamePart(folder);
  return FormatText(format, dll, folder, NamePart(modulePath));
}

}  // namespace qrx
