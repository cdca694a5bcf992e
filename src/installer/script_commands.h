// The script commands, listed once. The enum, the names the reader looks up,
// the interpreter's dispatch and the distributor's checker are all made from
// QRX_SCRIPT_COMMANDS: a new command is one row here plus its handler
// `On<Name>` in script_interpreter.cpp (the dispatch does not compile without
// it).
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace qrx {

// One row per command, in search order: X(Name, ValueAsWritten).
//   Name            the command as written in a script (matched ignoring ASCII
//                   case, and the whole command part must match); ASCII
//                   letters only.
//   ValueAsWritten  a blank in front of the value changes what the command
//                   does (a name, a number or a letter). Lists skip such
//                   blanks and texts only show them. The checker warns.
#define QRX_SCRIPT_COMMANDS(X) \
  X(Delete, true)              \
  X(Text, false)               \
  X(Title, false)              \
  X(Path, true)                \
  X(Silent, true)              \
  X(Overwrite, true)           \
  X(Setup, true)               \
  X(TempMode, false)           \
  X(License, false)            \
  X(Presetup, true)            \
  X(Shortcut, false)           \
  X(SavePath, false)           \
  X(Update, true)              \
  X(SetupCode, true)           \
  X(TextDone, false)           \
  X(AppId, true)               \
  X(AppVersion, false)         \
  X(Publisher, false)          \
  X(Scope, true)

enum class ScriptCommand : int {
#define QRX_COMMAND_ENUM(name, valueAsWritten) name,
  QRX_SCRIPT_COMMANDS(QRX_COMMAND_ENUM)
#undef QRX_COMMAND_ENUM
  None,  // the command part names no command
};

struct ScriptCommandRow {
  ScriptCommand command;
  std::string_view name;
  bool value_as_written;
};

inline constexpr ScriptCommandRow kScriptCommands[] = {
#define QRX_COMMAND_ROW(name, valueAsWritten) {ScriptCommand::name, #name, valueAsWritten},
    QRX_SCRIPT_COMMANDS(QRX_COMMAND_ROW)
#undef QRX_COMMAND_ROW
};
static_assert(std::size(kScriptCommands) == static_cast<std::size_t>(ScriptCommand::None),
              "one row per command: the enum and the table are indexed alike");

// The row of a command other than None.
constexpr const ScriptCommandRow& ScriptCommandInfo(ScriptCommand command) {
  return kScriptCommands[static_cast<std::size_t>(command)];
}

}  // namespace qrx
