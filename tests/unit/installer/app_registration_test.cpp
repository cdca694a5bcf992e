/*
 * Checks how the installer accepts an application's identifier, decides between an install for one
 * user and one for the whole machine, and describes the program for the uninstall list. The tests
 * follow that chain: an identifier is accepted or refused, a scope is chosen from session fields
 * and an answer, the scope picks the shortcut folders, and the collected facts become a list of
 * named values. The tests build their input from plain values, so their order does not matter.
 */
#include "installer/app_registration.h"

#include <gtest/gtest.h>

#include "installer/shortcut_command.h"

namespace qrx {
namespace {

TEST(AppRegistration, AppIdIsOneSafeKeyName) {
  for (const char16_t* good : {u"Quorix.Demo", u"my-app_2", u"A"}) EXPECT_TRUE(IsValidAppId(good)) << "good";
  for (const char16_t* bad : {u"", u".", u"..", u"a\\b", u"a/b", u"a b", u"caf\u00e9", u"a:b", u"{GUID}"}) {
    EXPECT_FALSE(IsValidAppId(bad));
  }
  // The limit itself is still allowed; one character more is refused.
  EXPECT_TRUE(IsValidAppId(std::u16string(kAppIdLimit, u'a')));
  EXPECT_FALSE(IsValidAppId(std::u16string(kAppIdLimit + 1, u'a')));
}

TEST(AppRegistration, SwitchWinsOverScriptAndAskTakesTheAnswer) {
  struct Case {
    const char16_t* appId;
    InstallScope script, switched;
    bool askedAllUsers;
    InstallScope expected;
  } cases[] = {
      {u"", InstallScope::Unset, InstallScope::Machine, true, InstallScope::Unset},  // no new command: no scope
      {u"A", InstallScope::Unset, InstallScope::Unset, false, InstallScope::Machine},
      {u"A", InstallScope::User, InstallScope::Unset, true, InstallScope::User},
      {u"A", InstallScope::User, InstallScope::Machine, false, InstallScope::Machine},
      {u"A", InstallScope::Machine, InstallScope::User, true, InstallScope::User},
      {u"A", InstallScope::Ask, InstallScope::Unset, true, InstallScope::Machine},
      {u"A", InstallScope::Ask, InstallScope::Unset, false, InstallScope::User},
      {u"", InstallScope::User, InstallScope::Unset, true, InstallScope::User},  // Scope alone acts too
  };
  // A switch replaces the script's scope but cannot start registration by itself: with no AppId
  // and no script scope the result stays Unset. The answer counts only for Ask, so an AppId with
  // no scope gives Machine even when the answer is false.
  for (const Case& c : cases) {
    SfxSession session;
    session.app_id = c.appId;
    session.script_scope = c.script;
    session.switch_scope = c.switched;
    EXPECT_EQ(DecideScope(session, c.askedAllUsers), c.expected);
  }
  EXPECT_EQ(ParseScopeValue(u"MACHINE"), InstallScope::Machine);
  // The leading space is not trimmed, so this is not a known value.
  EXPECT_EQ(ParseScopeValue(u" user"), InstallScope::Unset);
}

TEST(AppRegistration, MachineShortcutsGoToTheAllUsersFolders) {
  EXPECT_EQ(ScopedShortcutCsidl(kCsidlDesktopDirectory, InstallScope::Machine), 0x19);
  EXPECT_EQ(ScopedShortcutCsidl(kCsidlPrograms, InstallScope::Machine), 0x17);
  EXPECT_EQ(ScopedShortcutCsidl(kCsidlStartup, InstallScope::Machine), 0x18);
  EXPECT_EQ(ScopedShortcutCsidl(kCsidlPrograms, InstallScope::User), kCsidlPrograms);
  EXPECT_EQ(ScopedShortcutCsidl(kCsidlPrograms, InstallScope::Unset), kCsidlPrograms);
}

TEST(AppRegistration, EntryValues) {
  EntryFacts facts;
  facts.title = u"Demo App";
  facts.version = u"2.1";
  facts.destination = u"C:\\Program Files\\Demo";
  facts.size_kib = 42;
  const std::vector<EntryValue> values = UninstallEntryValues(u"Quorix.Demo", facts);
  // The pointer leads into values and holds as long as that vector is unchanged; null means that
  // no entry has the name.
  auto find = [&values](const char16_t* name) -> const EntryValue* {
    for (const EntryValue& v : values) {
      if (v.name == name) return &v;
    }
    return nullptr;
  };
  ASSERT_NE(find(u"DisplayName"), nullptr);
  EXPECT_EQ(find(u"DisplayName")->text, u"Demo App");
  EXPECT_EQ(find(u"DisplayVersion")->text, u"2.1");
  EXPECT_EQ(find(u"Publisher"), nullptr);  // not given: not written
  EXPECT_EQ(find(u"EstimatedSize")->number, 42u);
  EXPECT_TRUE(find(u"NoModify")->is_number);
  EXPECT_EQ(find(u"DisplayIcon")->text, u"C:\\Program Files\\Demo\\uninstall.exe");
  EXPECT_EQ(find(u"UninstallString")->text, u"\"C:\\Program Files\\Demo\\uninstall.exe\" /UNINSTALL");
  EXPECT_EQ(find(u"QuietUninstallString")->text, u"\"C:\\Program Files\\Demo\\uninstall.exe\" /UNINSTALL -sq");
  facts.title.clear();
  // An empty title falls back to the identifier. Reading index 0 also ties this test to the order
  // of the list.
  EXPECT_EQ(UninstallEntryValues(u"Quorix.Demo", facts)[0].text, u"Quorix.Demo");
}

}  // namespace
}  // namespace qrx
