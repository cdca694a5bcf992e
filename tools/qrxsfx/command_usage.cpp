// The usage texts are the reference the manual and the man page follow:
// every option a command takes appears in its text.
#include "qrxsfx/command_usage.h"

#include <algorithm>

#include "qrxsfx/command_arguments.h"
#include "qrxsfx/module_location.h"
#include "qrxsfx/pe_image.h"
#include "qrxsfx/tool_platform.h"
#include "resources/version.h"

namespace qrxsfx {
namespace {

constexpr char kExitCodes[] = "exit codes: 0 clean, 1 warnings, 2 errors\n";

const std::vector<CommandEntry> kCommands = {
    {"build", "build an installer from the module and a folder, files or ZIP archives",
     "usage: qrxsfx build -o setup.exe [OPTION...] INPUT...\n"
     "  INPUT: a folder (its contents), a file, or a .zip archive (its members)\n"
     "  -o FILE                 the installer to write; it appears only when complete\n"
     "  --module FILE           the bare module (default: $QRXSFX_MODULE, else the one installed with the tool)\n"
     "  --script FILE           the installation script, UTF-8 text\n"
     "  --code-page N           the ANSI code page of the Windows the installer is for (default 1252)\n"
     "  --method M              deflate (default: every ZIP reader opens it) or lzma (smaller, slower;\n"
     "                          7-Zip and bsdtar open it, Info-ZIP's unzip does not)\n"
     "  --level N               deflate: 0 stores, 1 to 12 compress (12 smallest; default 9);\n"
     "                          lzma: 0 to 9 (9 smallest; default 9)\n"
     "  --password P            encrypt every file with AES-256\n"
     "  --password-file FILE    the same, with the password read from the first line of FILE\n"
     "  --language FILE         a language file with the installer's texts\n"
     "  --preload \"a.dll b.dll\" DLLs the installer loads from the system folder first\n"
     "  --threads N             threads that read and compress (default: one per processor)\n"
     "  --follow-outside-links  include what links lead to outside the input they were found in\n"
     "  --strict                fail (exit 1, no installer) on any warning check would give\n"
     "  --quiet                 no progress line and no summary; problems are still reported\n",
     RunBuild},
    {"check", "check a script, with its targets among the inputs, or the script inside an installer",
     "usage: qrxsfx check SCRIPT [INPUT...] [--code-page N] [--follow-outside-links]\n"
     "       qrxsfx check setup.exe [--code-page N]\n"
     "  --code-page N           the ANSI code page the installer is built with (default 1252)\n"
     "  --follow-outside-links  look up targets also where links lead outside the inputs, as build would\n",
     RunCheck},
    {"verify", "find the archive as the module does and test every member",
     "usage: qrxsfx verify setup.exe [OPTION...]\n"
     "  --password P            test the encrypted members with this password\n"
     "  --password-file FILE    the same, with the password read from the first line of FILE\n"
     "  --code-page N           the ANSI code page the installer is built with (default 1252)\n"
     "  --verbose               name every member that failed, also for a wrong password\n",
     RunVerify},
    {"list", "list the members as the module's engine reads them",
     "usage: qrxsfx list setup.exe\n",
     RunList},
    {"manifest", "print what a winget, Chocolatey or Intune package needs for an installer",
     "usage: qrxsfx manifest setup.exe [--format winget|chocolatey|intune]\n"
     "  --format F              winget (the default): the installer entry of an installer manifest, YAML;\n"
     "                          chocolatey: the arguments of chocolateyInstall.ps1; intune: a Win32 app\n"
     "  --code-page N           the ANSI code page the script was stored in (default 1252)\n",
     RunManifest},
};

}  // namespace

const std::vector<CommandEntry>& Commands() { return kCommands; }

const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

std::string OverviewText() {
  std::string text = "usage: qrxsfx COMMAND [OPTION...] [ARGUMENT...]\n\ncommands:\n";
  std::size_t width = 0;
  for (const CommandEntry& c : kCommands) width = std::max(width, std::string_view(c.name).size());
  for (const CommandEntry& c : kCommands) {
    text += "  " + std::string(c.name) + std::string(width + 2 - std::string_view(c.name).size(), ' ') + c.summary + "\n";
  }
  text += "\n  qrxsfx help COMMAND, qrxsfx COMMAND --help   that command's options\n"
          "  qrxsfx --version                             the tool's and the module's version\n\n";
  return text + kExitCodes;
}

std::string CommandHelpText(const CommandEntry& command) {
  return std::string(command.usage) + kExitCodes;
}

std::string VersionText() {
  std::string text = std::string("qrxsfx ") + QRX_VERSION_TEXT + "\n";
  const std::string module = DefaultModulePath();
  if (module.empty()) return text + "module: none found beside the tool\n";
  PathInfo info;
  if (!StatPath(module, true, info) || info.kind != PathKind::kFile) return text + "module: none at " + module + "\n";
  const std::string version = ReadFileVersion(module);
  return text + "module " + (version.empty() ? "without a version" : version) + " (" + module + ")\n";
}

}  // namespace qrxsfx
