// Applies the switches to the session.
#include "startup/command_line_switches.h"

#include <algorithm>

#include "foundation/text_char_class.h"
#include "foundation/text_tokenize.h"
#include "foundation/wipe.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// The unit at `index` upper-cased, or 0 past the end of the token.
char16_t UpperAt(const std::u16string& token, std::size_t index) {
  return index < token.size() ? UpperChar(token[index]) : u'\0';
}

// /LOG=<file>: the letters after the switch character, then "=".
bool IsLogEqualsSwitch(const std::u16string& token) {
  return UpperAt(token, 1) == u'L' && UpperAt(token, 2) == u'O' && UpperAt(token, 3) == u'G' &&
         UpperAt(token, 4) == u'=';
}

// Where the value of -d starts: after "-d", or after "-d=" (/D=C:\App).
std::size_t DestinationStart(const std::u16string& token) { return token.size() > 2 && token[2] == u'=' ? 3 : 2; }

// /D=<folder> or -d=<folder>.
bool IsDestinationEqualsSwitch(const std::u16string& token) {
  return UpperAt(token, 1) == u'D' && token.size() > 2 && token[2] == u'=';
}

bool IsSwitchToken(const std::u16string& token) {
  return !token.empty() && (token[0] == u'-' || token[0] == u'/');
}

// Other installers take /D= as the last switch, unquoted, with its value
// running to the end of the line, blanks and all, and deployment tools pass
// it so ("/D=C:\Program Files\App"). The rest of the line after the token
// from `start` to `end`, when the token had no quotes and nothing after it is
// a switch or quoted; without trailing blanks.
std::u16string UnquotedRestOfLine(const std::u16string& line, std::size_t start, std::size_t end) {
  if (line.find(u'"', start) != std::u16string::npos) return {};
  std::size_t position = end;
  std::u16string token;
  while (NextCommandLineToken(line, position, token)) {
    if (IsSwitchToken(token)) return {};
  }
  std::size_t last = std::min(line.find(u'\0', end), line.size());
  while (last > end && IsBlank(line[last - 1])) --last;
  return line.substr(end, last - end);
}

// The word switches, compared whole and without case after "/" or "-".
bool ApplyWordSwitch(const std::u16string& token, SfxSession& session) {
  const std::u16string_view word = std::u16string_view(token).substr(1);
  if (EqualsAsciiNoCase(word, u"ALLUSERS")) session.switch_scope = InstallScope::Machine;
  else if (EqualsAsciiNoCase(word, u"CURRENTUSER")) session.switch_scope = InstallScope::User;
  else if (EqualsAsciiNoCase(word, u"UNINSTALL")) session.uninstall_mode = true;
  else if (word.size() > 17 && EqualsAsciiNoCase(word.substr(0, 17), u"UNINSTALL-FINISH=")) {
    session.uninstall_finish = std::u16string(word.substr(17));
  } else return false;
  return true;
}

void ApplySwitch(std::u16string& token, SfxSession& session) {
  if (ApplyWordSwitch(token, session)) return;
  switch (UpperAt(token, 1)) {
    case u'D':
      session.destination.assign(token, DestinationStart(token));
      break;
    case u'L':
      if (IsLogEqualsSwitch(token)) session.log_file.assign(token, 5);
      break;
    case u'H':
    case u'?':
      if (token.size() == 2) session.show_usage = true;
      break;
    case u'E':
      if (UpperAt(token, 2) == u'L') {
        session.pipe_id.assign(token, 3);
        session.elevated_child = true;
      }
      break;
    case u'P':
      session.archive_password.Clear();
      session.archive_password.Set(token.c_str() + 2);
      WipeBytes(token.data(), token.size() * sizeof(char16_t));
      break;
    case u'S':
      switch (UpperAt(token, 2)) {
        case u'\0':
        case u'1':
          session.silent_level = 1;
          session.silent_from_command_line = true;
          break;
        case u'2':
          session.silent_level = 2;
          session.silent_from_command_line = true;
          break;
        case u'P':
          session.setup_parameters.assign(token, 3);
          break;
        case u'Q':
          // Only the token exactly: "-sqx" is no switch.
          if (token.size() == 3) session.unattended = true;
          break;
        case u'L':
          session.log_file.assign(token, 3);
          break;
        case u'M':
          if (token.size() == 3) session.installer_family_codes = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace

UnattendedSwitches ReadUnattendedSwitches(const std::u16string& line) {
  UnattendedSwitches found;
  std::size_t position = 0;
  std::u16string token;
  bool first = true;
  while (NextCommandLineToken(line, position, token)) {
    const bool isSwitch = !first && IsSwitchToken(token);
    first = false;
    if (!isSwitch) continue;
    if (IsLogEqualsSwitch(token)) found.log_file.assign(token, 5);
    if (UpperAt(token, 1) != u'S') continue;
    if (UpperAt(token, 2) == u'Q' && token.size() == 3) found.unattended = true;
    if (UpperAt(token, 2) == u'L') found.log_file.assign(token, 3);
  }
  WipeBytes(token.data(), token.size() * sizeof(char16_t));
  return found;
}

void ParseCommandLineSwitches(const std::u16string& line, SfxSession& session) {
  std::size_t position = 0;
  std::u16string token;
  bool first = true;
  for (;;) {
    const std::size_t start = position;
    if (!NextCommandLineToken(line, position, token)) break;
    if (first) {
      first = false;
      continue;
    }
    if (!IsSwitchToken(token)) continue;
    ApplySwitch(token, session);
    if (IsDestinationEqualsSwitch(token) && token.size() > 3) {
      const std::u16string rest = UnquotedRestOfLine(line, start, position);
      if (!rest.empty()) {
        session.destination += rest;
        break;
      }
    }
  }
  WipeBytes(token.data(), token.size() * sizeof(char16_t));
  // The unattended mode runs without a window (level 1), or with the progress
  // window alone when -s2 is the level asked for ("silent with progress"):
  // level 0 would wait for the user.
  if (session.unattended) {
    if (session.silent_level != 2) session.silent_level = 1;
    session.silent_from_command_line = true;
  }
}

}  // namespace qrx
