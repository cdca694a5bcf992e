// Arbitrary comment text through every script pass, with a host that keeps
// the dialog, registry and file system in memory, and the texts the dialogs
// show (the introduction, the license, the comment itself) through the HTML
// document and the plain rendering. The first byte picks the starting silent
// level and the command-line flags; the rest is the script as UTF-16 (pairs
// of bytes, little-endian).
#include <cstddef>
#include <cstdint>

#include "fake_script_host.h"
#include "installer/html_text.h"
#include "installer/script_interpreter.h"
#include "session/sfx_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::u16string script;
  for (std::size_t i = 1; i + 1 < size; i += 2) script.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  qrx::test::FakeScriptHost host;
  host.answer_yes = (options & 0x40) != 0;
  host.environment[u"A"] = u"%A%%A%";  // expansion must not recurse
  host.existing = {u"C:\\Temp\\QrxSFX0", u"C:\\Dest\\x.0.tmp"};
  host.matches[u"C:\\Dest\\*"] = {{u"C:\\Dest\\x", false}, {u"C:\\Dest\\d", true}};
  host.undeletable = {u"C:\\Dest\\x"};
  if (options & 0x20) host.current_directory = u"C:\\";
  qrx::SfxSession session;
  session.silent_level = options & 0x03;
  session.silent_from_command_line = (options & 0x04) != 0;
  session.elevated_child = (options & 0x08) != 0;
  if (options & 0x10) session.destination = u"C:\\Given";
  session.script_text = script;

  for (qrx::ScriptPass pass : qrx::kScriptPassOrder) qrx::RunScriptPass(host, session, pass);
  // Facts every script keeps: the script is never modified, and a level set
  // to 1 (command line) stays 1 whatever the script says.
  if (session.script_text != script) __builtin_trap();
  if ((options & 0x03) == 1 && session.silent_level != 1) __builtin_trap();

  // The rendering's runs hold no line ends, and with its line ends it is at
  // most twice as long as the text (the license box is sized on that).
  for (const std::u16string* shown : {&session.intro_text, &session.license_text, &script}) {
    std::size_t units = 0;
    for (const qrx::TextLine& line : qrx::HtmlToTextLines(*shown)) {
      for (const qrx::TextRun& run : line) {
        if (run.text.find_first_of(u"\r\n") != std::u16string::npos) __builtin_trap();
        units += run.text.size();
      }
      units += 2;
    }
    if (units > 2 * shown->size() + 16) __builtin_trap();
    if (qrx::HtmlDocumentBytes(*shown).compare(0, 3, "\xEF\xBB\xBF") != 0) __builtin_trap();
  }
  return 0;
}
