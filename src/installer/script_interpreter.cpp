// The handlers of the script commands and the passes they act in.
#include "installer/script_interpreter.h"

#include <string>
#include <vector>

#include "foundation/text_char_class.h"
#include "foundation/text_number.h"
#include "foundation/text_tokenize.h"
#include "installer/app_registration.h"
#include "installer/destination_commands.h"
#include "installer/script_host.h"
#include "installer/script_reader.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Runs one pass over the script: each line is split, matched to a command, has its value expanded
// and is then applied to the session or the host. PassRunner keeps the read position, which the
// line loop and the block reader share. Most commands check the current pass before acting, but
// Silent, Overwrite, Update and SetupCode are applied in every pass, so their effects must bear
// repetition. List values are split here for the commands that take several items.
std::vector<std::u16string> ListItems(const std::u16string& value) {
  std::vector<std::u16string> items;
  std::size_t position = 0;
  std::u16string item;
  while (NextListItem(value, position, item)) items.push_back(item);
  return items;
}

void ApplySilent(SfxSession& session, const std::u16string& value) {
  // Level 1 stays, and so does an unattended run's level: nothing may wait.
  if (session.silent_level == 1 || session.unattended) return;
  session.silent_level = (!value.empty() && IsAsciiDigit(value[0])) ? value[0] - u'0' : 2;
}

void ApplyOverwrite(SfxSession& session, const std::u16string& value) {
  // A missing value means "1", overwrite all. A first character other than 0, 1 or 2 leaves both
  // flags as they were.
  const char16_t first = value.empty() ? u'1' : value[0];
  if (first == u'1') {
    session.overwrite_all = true;
    session.skip_all = false;
  } else if (first == u'0') {
    session.overwrite_all = false;
    session.skip_all = false;
  } else if (first == u'2') {
    session.overwrite_all = false;
    session.skip_all = true;
  }
}

void ApplyUpdate(SfxSession& session, const std::u16string& value) {
  // Only the first letter counts, in either case. F and U each set their own flag without touching
  // the other; anything else, including an empty value, clears both.
  const char16_t first = value.empty() ? u'\0' : UpperChar(value[0]);
  if (first == u'F') {
    session.freshen_only = true;
  } else if (first == u'U') {
    session.update_only = true;
  } else {
    session.freshen_only = false;
    session.update_only = false;
  }
}

void ApplySetupCode(SfxSession& session, const std::u16string& value) {
  session.setup_code_enabled = true;
  // Without a value the offset already in the session is kept.
  if (!value.empty()) session.setup_code_offset = static_cast<std::int32_t>(TextToInt64(value));
}

// Setup and Presetup: an optional "<HIDE|MAX|MIN,...>" prefix picks the show mode.
void StartProgram(ScriptHost& host, const std::u16string& value, bool isPresetup) {
  ShowMode show = ShowMode::Normal;
  std::u16string commandLine = value;
  const std::size_t close = value.find(u'>', 1);
  if (!value.empty() && value[0] == u'<' && close != std::u16string::npos) {
    commandLine.erase(0, close + 1);
    for (const std::u16string& modifier : ListItems(value.substr(1, close - 1))) {
      if (EqualsAsciiNoCase(modifier, u"HIDE")) show = ShowMode::Hide;
      else if (EqualsAsciiNoCase(modifier, u"MAX")) show = ShowMode::Maximize;
      else if (EqualsAsciiNoCase(modifier, u"MIN")) show = ShowMode::Minimize;
    }
  }
  host.RunSetupProgram(commandLine, show, isPresetup);
}

class PassRunner {
 public:
  PassRunner(ScriptHost& host, SfxSession& session, ScriptPass pass, ScriptPassObserver* observer)
      : host_(host), session_(session), pass_(pass), observer_(observer), script_(session.script_text) {}

  void Run() {
    std::u16string text;
    for (;;) {
      // Saved before NextScriptLine advances position_, because the observer identifies a command
      // by where its line starts.
      lineStart_ = position_;
      if (!NextScriptLine(script_, position_, text)) break;
      ScriptLine line = SplitScriptLine(text);
      const ScriptCommand command = FindScriptCommand(line.command);
      if (observer_) observer_->OnCommandLine(lineStart_, command);
      if (command == ScriptCommand::None) continue;
      // Expansion covers the value only, not a block read later. The result is ignored because a
      // failure leaves the value unchanged.
      host_.ExpandEnvironment(line.value);
      Apply(command, line);
    }
  }

 private:
  bool In(ScriptPass pass) const { return pass_ == pass; }

  // Moves position_ past the block, so Run continues after it. In a pass where the command does
  // not act this is not called, and Run reads the block's lines one by one like any others.
  std::u16string Block() {
    const std::size_t start = position_;
    bool closed = false;
    std::u16string block = ReadScriptBlock(script_, position_, &closed);
    if (observer_) observer_->OnBlock(lineStart_, start, position_, closed);
    return block;
  }

  // One handler per row of QRX_SCRIPT_COMMANDS, named On<Name>. Each acts
  // only in its own passes; some set the session in every pass.
  void Apply(ScriptCommand command, const ScriptLine& line) {
    switch (command) {
#define QRX_DISPATCH(name, valueAsWritten) \
  case ScriptCommand::name:                \
    On##name(line);                        \
    break;
      QRX_SCRIPT_COMMANDS(QRX_DISPATCH)
#undef QRX_DISPATCH
      case ScriptCommand::None:
        break;
    }
  }

  void OnDelete(const ScriptLine& line) {
    if (In(ScriptPass::PassDelete)) ApplyDeleteCommand(host_, line.value);
  }
  void OnText(const ScriptLine& line) {
    if (!In(ScriptPass::PassDialog)) return;
    if (!session_.intro_text.empty()) session_.intro_text += u"<br>";
    if (line.has_equals) session_.intro_text += line.value;
    else session_.intro_text += Block();
  }
  void OnTitle(const ScriptLine& line) {
    if (!In(ScriptPass::PassDialog)) return;
    host_.SetCaption(line.value);
    session_.app_title = line.value;
  }
  void OnPath(const ScriptLine& line) {
    if (In(ScriptPass::PassDialog)) ApplyPathCommand(host_, session_, line.value);
  }
  void OnSilent(const ScriptLine& line) { ApplySilent(session_, line.value); }
  void OnOverwrite(const ScriptLine& line) { ApplyOverwrite(session_, line.value); }
  void OnSetup(const ScriptLine& line) {
    session_.has_setup_command = true;
    if (In(ScriptPass::PassSetup)) StartProgram(host_, line.value, false);
  }
  void OnPresetup(const ScriptLine& line) {
    session_.has_setup_command = true;
    if (In(ScriptPass::PassPresetup)) StartProgram(host_, line.value, true);
  }
  void OnTempMode(const ScriptLine& line) {
    if (In(ScriptPass::PassSettings)) ApplyTempModeSettings(session_);
    if (In(ScriptPass::PassTempFolder)) ApplyTempModeFolder(host_, session_, ListItems(line.value));
  }
  void OnLicense(const ScriptLine& line) {
    if (!In(ScriptPass::PassLicense)) return;
    session_.license_title = line.value;
    session_.license_text = Block();
  }
  void OnTextDone(const ScriptLine& line) {
    if (!In(ScriptPass::PassDialog)) return;
    session_.done_title = line.value;
    session_.done_text = Block();
  }
  void OnShortcut(const ScriptLine& line) {
    if (!In(ScriptPass::PassShortcut)) return;
    std::vector<std::u16string> items = ListItems(line.value);
    if (items.size() >= 2) host_.CreateShortcut(items);
  }
  void OnSavePath(const ScriptLine&) {
    if (In(ScriptPass::PassSettings)) session_.save_path = true;
  }
  void OnUpdate(const ScriptLine& line) { ApplyUpdate(session_, line.value); }
  void OnSetupCode(const ScriptLine& line) { ApplySetupCode(session_, line.value); }
  // Registration in the list of installed programs. A name that could be
  // read as a key path turns nothing on.
  void OnAppId(const ScriptLine& line) {
    if (In(ScriptPass::PassSettings) && IsValidAppId(line.value)) session_.app_id = line.value;
  }
  void OnAppVersion(const ScriptLine& line) {
    if (In(ScriptPass::PassSettings)) session_.app_version = line.value;
  }
  void OnPublisher(const ScriptLine& line) {
    if (In(ScriptPass::PassSettings)) session_.app_publisher = line.value;
  }
  void OnScope(const ScriptLine& line) {
    if (In(ScriptPass::PassSettings)) session_.script_scope = ParseScopeValue(line.value);
  }

  ScriptHost& host_;
  SfxSession& session_;
  const ScriptPass pass_;
  ScriptPassObserver* observer_;
  // A copy: commands may re-enter the dialog (question boxes pump messages).
  const std::u16string script_;
  std::size_t position_ = 0;
  std::size_t lineStart_ = 0;  // start of the command line being applied
};

}  // namespace

// Every call starts again at the top of the script with a fresh copy of its text.
void RunScriptPass(ScriptHost& host, SfxSession& session, ScriptPass pass, ScriptPassObserver* observer) {
  PassRunner(host, session, pass, observer).Run();
}

}  // namespace qrx
