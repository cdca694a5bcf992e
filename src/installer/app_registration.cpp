// Key names, scopes and entry values of a registered installation.
#include "installer/app_registration.h"

#include "foundation/path_name.h"
#include "foundation/text_char_class.h"
#include "installer/shortcut_command.h"
#include "installer/uninstall_record.h"

namespace qrx {
namespace {

constexpr int kCsidlCommonStartup = 0x18;
constexpr int kCsidlCommonPrograms = 0x17;
constexpr int kCsidlCommonDesktopDirectory = 0x19;

}  // namespace

bool IsValidAppId(std::u16string_view appId) {
  if (appId.empty() || appId.size() > kAppIdLimit) return false;
  for (char16_t c : appId) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'.' && c != u'-' && c != u'_') return false;
  }
  // "." and ".." are no key names anyone means.
  return appId != u"." && appId != u"..";
}

InstallScope ParseScopeValue(std::u16string_view value) {
  if (EqualsAsciiNoCase(value, u"user")) return InstallScope::User;
  if (EqualsAsciiNoCase(value, u"machine")) return InstallScope::Machine;
  if (EqualsAsciiNoCase(value, u"ask")) return InstallScope::Ask;
  return InstallScope::Unset;
}

bool UsesScopes(const SfxSession& session) {
  return !session.app_id.empty() || session.script_scope != InstallScope::Unset;
}

InstallScope DecideScope(const SfxSession& session, bool askedForAllUsers) {
  if (!UsesScopes(session)) return InstallScope::Unset;
  if (session.switch_scope == InstallScope::User || session.switch_scope == InstallScope::Machine) {
    return session.switch_scope;
  }
  switch (session.script_scope) {
    case InstallScope::User: return InstallScope::User;
    case InstallScope::Ask: return askedForAllUsers ? InstallScope::Machine : InstallScope::User;
    default: return InstallScope::Machine;
  }
}

int ScopedShortcutCsidl(int csidl, InstallScope scope) {
  if (scope != InstallScope::Machine) return csidl;
  switch (csidl) {
    case kCsidlPrograms: return kCsidlCommonPrograms;
    case kCsidlStartup: return kCsidlCommonStartup;
    default: return kCsidlCommonDesktopDirectory;
  }
}

std::u16string UninstallCommand(std::u16string_view destination, bool quiet) {
  std::u16string command = u"\"";
  command.append(JoinPath(destination, kUninstallerName)).append(u"\" ").append(kUninstallSwitch);
  if (quiet) command += u" -sq";
  return command;
}

std::vector<EntryValue> UninstallEntryValues(const std::u16string& appId, const EntryFacts& facts) {
  std::vector<EntryValue> values;
  auto text = [&values](const char16_t* name, const std::u16string& value) {
    if (!value.empty()) values.push_back({name, false, value, 0});
  };
  auto number = [&values](const char16_t* name, std::uint32_t value) { values.push_back({name, true, {}, value}); };
  const std::u16string uninstaller = JoinPath(facts.destination, kUninstallerName);
  text(u"DisplayName", facts.title.empty() ? appId : facts.title);
  text(u"DisplayVersion", facts.version);
  text(u"Publisher", facts.publisher);
  text(u"InstallLocation", facts.destination);
  number(u"EstimatedSize", facts.size_kib);
  text(u"DisplayIcon", facts.display_icon.empty() ? uninstaller : facts.display_icon);
  text(u"UninstallString", UninstallCommand(facts.destination, false));
  text(u"QuietUninstallString", UninstallCommand(facts.destination, true));
  number(u"NoModify", 1);
  number(u"NoRepair", 1);
  return values;
}

}  // namespace qrx
