// The checker over a table of scripts: every finding on its line, each once,
// and none on correct scripts (the demo's, and every script example of the
// manual).
#include "qrxsfx/script_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "qrxsfx/script_encoding.h"

namespace qrxsfx {
namespace {

// The archive names use forward slashes, while the scripts below write bin\tool.exe and must still
// match. The name with a space is there for targets with and without quotes.
const std::vector<std::string> kMembers = {"setup.exe", "bin/", "bin/tool.exe", "my app.exe", "readme.txt"};

// Passing true has the targets of Setup, Presetup and Shortcut looked up among kMembers.
std::vector<Finding> Check(const std::u16string& script) { return CheckScript(script, kMembers, true).findings; }

// Joins all findings into one text, so a failed check shows the whole list and not just the entry
// that differed.
std::string Describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) out += FormatFinding(f) + "\n";
  return out;
}

// Lines count from 1. Only a piece of the message is compared, so the wording around it can change
// without touching the table.
struct Expected {
  std::size_t line;
  std::string part;  // a piece of the message
};

TEST(CheckScript, ReportsWhatTheModuleIgnoresOrTakesOtherwiseOnItsLineOnce) {
  struct Case {
    std::u16string script;
    std::vector<Expected> expected;
  } cases[] = {
      // The line to write instead must not carry the space into the value (" 1" would change nothing).
      {u"Path=App\nOverwrite = 1\n", {{2, "spaces around \"=\": the module ignores this line; write Overwrite=1"}}},
      {u"SavePath \nPath=A", {{1, "spaces around the command name"}}},
      // A blank after "=" belongs to the value: reported once per line, also where the value's check would fire.
      {u"Path= C:\\App\nSilent= 1\nSetup= setup.exe\nOverwrite= 1\nUpdate= U\nSetupCode= 5\nDelete= *.tmp\n"
       u"Title= Spaced\nShortcut= D, setup.exe\nPresetup= <HIDE>x.exe",
       {{1, "so Path reads \" C:\\App\": write Path=C:\\App"}, {2, "write Silent=1"}, {3, "write Setup=setup.exe"},
        {4, "write Overwrite=1"}, {5, "write Update=U"}, {6, "write SetupCode=5"}, {7, "write Delete=*.tmp"},
        {10, "write Presetup=<HIDE>x.exe"}}},
      {u"\tPath=A\n Title=T", {{1, "a space or tab before the command name"}, {2, "before the command name"}}},
      {u"Titel=My App\n", {{1, "did you mean Title?"}}},
      {u"Welcome to my app\n", {{1, "is not a command"}}},
      {u"; a comment\n\n   \nTitle=x", {}},
      {u"Text=Hello\n{\nPath=C:\\x\nsome text\n}\nTitle=t", {{2, "Text on line 1 has a value"}, {3, "acts as the command Path"}}},
      {u"License=Terms\n\n{\nplain\n}\n", {{1, "no block below it"}, {3, "without an empty line between"}}},
      {u"Text\n{\nline one\n", {{1, "no \"}\" line"}}},
      {u"TextDone=Done\n", {{1, "closing message is empty"}}},
      {u"Text\nTitle=x", {{1, "neither a value"}}},
      {u"License=L\n{\nSetup=evil.exe\n}\nSetup=setup.exe",
       {{3, "take it as the command Setup"}, {3, "\"evil.exe\", which is not in the archive"}}},
      {u"}\n", {{1, "closes no block"}}},
      {u"Path=A\nPath=B\n", {{2, "only the first Path counts (line 1)"}}},
      {u"Title=a\nTitle=b\n", {{2, "replaces the Title of line 1"}}},
      {u"TempMode\nPath=App\n", {{2, "TempMode extracts into a new temporary folder"}}},
      {u"Overwrite=3\nOverwrite=2\n", {{1, "changes nothing"}}},
      {u"SetupCode=abc\nSetupCode=-5\nSetupCode\n", {{1, "read as the offset 0"}}},
      {u"Silent=1\nLicense=L\n{\nx\n}\n", {{2, "never shown at silent level 1"}}},
      {u"Setup=setup.exe /s\nSetup=\"my app.exe\" -x\nSetup=setup.exe/q\nSetup=<HIDE>bin\\tool.exe", {}},
      {u"Setup=install.exe /s\nPresetup=<MIN>bin\\missing.exe\n", {{1, "\"install.exe\", which is not in the archive"},
                                                                 {2, "\"bin\\missing.exe\", which is not in the archive"}}},
      // Presetup runs before extraction: a program of the archive is not there yet.
      {u"Presetup=<HIDE>bin\\tool.exe /check\n", {{1, "Presetup runs before the archive is extracted"}}},
      {u"Shortcut=S,setup.exe\nShortcut=Startup,setup.exe\nShortcut=desktop,setup.exe\nShortcut=,setup.exe\n"
       u"Shortcut=p,setup.exe\nShortcut=T,setup.exe",
       {{1, "place \"S\" makes a desktop shortcut"}, {2, "place \"Startup\" makes a desktop shortcut"}}},
      {u"Update=U\nUpdate=f\nUpdate=yes\nUpdate\n", {{3, "Update=yes switches"}, {4, "Update switches"}}},
      {u"Setup=%windir%\\notepad.exe\nSetup=C:\\x.exe\nSetup=bin\\..\\setup.exe", {}},
      // Names that lead out of the destination: the module deletes or starts something outside it.
      {u"Setup=..\\up.exe\nPresetup=bin\\..\\..\\x.exe\nSetup=\"..\\my app.exe\" /s\nSetup=... \\x.exe",
       {{1, "\"..\\up.exe\", which leads out of the destination folder"}, {2, "Presetup starts"},
        {3, "\"..\\my app.exe\", which leads out"}, {4, "leads out"}}},
      {u"Delete=..\\*.*\nDelete=old\\..\\..\\x\nDelete=C:\\Windows\\x.dll\nDelete=\\\\srv\\share\\x\nDelete=\\x\n"
       u"Delete=old\\..\\*.tmp\nDelete=..x\\y",
       {{1, "its \"..\" parts climb above it"}, {2, "climb above it"}, {3, "Delete takes a name inside the destination"},
        {4, "Delete takes a name inside"}, {5, "Delete takes a name inside"}}},
      {u"Shortcut=D,bin\\tool.exe -q,,Tool\nShortcut=P,my app.exe /x\nShortcut=D,readme.txt", {}},
      {u"Shortcut=D,gone.exe\nShortcut=D\n", {{1, "\"gone.exe\", which is not in the archive"}, {2, "needs at least a place"}}},
      // The subfolder rule is the module's own (IsInsideShortcutFolder).
      {u"Shortcut=D,setup.exe,..\\..\\..\\qrx_sc_escape,desc,evil\nShortcut=T,setup.exe /x,..\\..\\Startup\n"
       u"Shortcut=P,setup.exe,C:\\Tools\nShortcut=P,setup.exe,Vendor\\Suite\\",
       {{1, "the subfolder \"..\\..\\..\\qrx_sc_escape\" is not a folder inside"}, {2, "makes no such shortcut"},
        {3, "\"C:\\Tools\""}}},
  };
  for (const Case& c : cases) {
    const std::vector<Finding> findings = Check(c.script);
    // The loop below indexes both lists with the same i, so their sizes must match first. A
    // mismatch ends the whole test, and later rows do not run.
    ASSERT_EQ(findings.size(), c.expected.size()) << Describe(findings);
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_EQ(findings[i].line, c.expected[i].line) << Describe(findings);
      EXPECT_NE(findings[i].message.find(c.expected[i].part), std::string::npos) << Describe(findings);
      // Everything in this table is reported as a warning, never as an error.
      EXPECT_FALSE(findings[i].isError);
    }
  }
}

TEST(CheckScript, WithoutMembersTargetsAreNotChecked) {
  // The table above reports both of these names as missing. With false as last argument the empty
  // member list means "not known", not "an archive without files".
  EXPECT_TRUE(CheckScript(u"Setup=install.exe\nShortcut=D,gone.exe", {}, false).findings.empty());
}

TEST(CheckScript, LineNumbersFollowTheModulesLineEnds) {
  // CR CR LF is one line end for the module; LF LF leaves an empty line.
  const std::vector<Finding> findings = Check(u"Title=a\r\r\nPath =x\n\nFoo=1");
  ASSERT_EQ(findings.size(), 2u) << Describe(findings);
  EXPECT_EQ(findings[0].line, 2u);
  EXPECT_EQ(findings[1].line, 4u);
}

TEST(CheckScript, SummarisesWhatTheScriptDoes) {
  // The Path value is a bare folder name, so the summary must show it below the program files
  // folder. The program entry starts with the command it came from, which tells Setup from
  // Presetup.
  const CheckResult result = CheckScript(u"Title=Demo\nPath=Demo App\nSetup=setup.exe /s\nShortcut=D,setup.exe", kMembers, true);
  EXPECT_EQ(result.summary.title, "Demo");
  EXPECT_EQ(result.summary.destination, "C:\\Program Files\\Demo App");
  // Checked before the first entry is read, since indexing an empty vector is undefined.
  ASSERT_EQ(result.summary.programs.size(), 1u);
  EXPECT_EQ(result.summary.programs[0], "Setup: setup.exe /s");
  ASSERT_EQ(result.summary.shortcuts.size(), 1u);
}

// Binary mode keeps the line ends as they are in the file, which matters to a checker that counts
// lines by them. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CheckScript, NoFindingOnTheExamples) {
  struct Script {
    std::string where, utf8;
    // Scripts pushed without a code page, the demo's and the manual's, take this default.
    unsigned codePage = kDefaultCodePage;
  };
  std::vector<Script> scripts;
  const std::filesystem::path source = QRX_SOURCE_DIR;
  scripts.push_back({"examples/demo/script.txt", ReadFile(source / "examples/demo/script.txt")});
  // The language examples' scripts, each in the code page of its Windows.
  scripts.push_back({"german-script.txt", ReadFile(source / "examples/languages/german-script.txt"), 1252});
  scripts.push_back({"hebrew-script.txt", ReadFile(source / "examples/languages/hebrew-script.txt"), 1255});
  // The manual marks every script it shows as correct with ```script; mistakes use ```text.
  const std::regex block("```script\n([\\s\\S]*?)```");
  // Looks at the files directly in docs, not in its subfolders. If the folder does not exist, the
  // iterator throws and the test fails.
  for (const auto& file : std::filesystem::directory_iterator(source / "docs")) {
    if (file.path().extension() != ".md") continue;
    // The match iterators point into this string, so it has to be a named variable that outlives
    // the loop.
    const std::string text = ReadFile(file.path());
    // The lazy pattern stops at the first closing fence, so two examples on one page stay two
    // scripts. Group 1 is the text between the fences.
    for (std::sregex_iterator m(text.begin(), text.end(), block), end; m != end; ++m) {
      scripts.push_back({file.path().filename().string(), (*m)[1].str()});
    }
  }
  // Three scripts were added by hand above, so more than five means that the manual gave at least
  // three. Without this the test would still pass if the pattern or the folder matched nothing.
  ASSERT_GT(scripts.size(), 5u);
  for (const Script& script : scripts) {
    // Each script makes the full round trip: from UTF-8 into the bytes of its code page and back
    // into text with the same page. A character the encoder reports as a problem fails the first
    // check, before the checker's findings count.
    const EncodedScript encoded = EncodeScript(script.utf8, script.codePage);
    EXPECT_TRUE(encoded.problems.empty()) << script.where;
    // No archive belongs to these examples, so their targets are not looked up.
    const std::vector<Finding> findings =
        CheckScript(ScriptTextOf(encoded.bytes, script.codePage), {}, false).findings;
    EXPECT_TRUE(findings.empty()) << script.where << ":\n" << script.utf8 << Describe(findings);
  }
}

}  // namespace
}  // namespace qrxsfx
