// qrxsfx: the distributor's tool. Builds an installer from the module and a
// folder, checks a script, verifies and lists an installer, with the module's
// own script interpreter and engine behind every answer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qrxsfx/command_arguments.h"

namespace {

// The first argument picks one of four Run functions, which gets the arguments behind it and whose
// return value becomes the exit code. A help request and a missing or unknown command are answered
// here with the usage text.
constexpr char kUsage[] =
    "usage:\n"
    "  qrxsfx build -o setup.exe [--module qrxsfx.exe] [--script FILE] [--code-page N]\n"
    "               [--level 0..12] [--password P | --password-file FILE] [--language FILE]\n"
    "               [--preload \"a.dll b.dll\"] [--threads N] INPUT...\n"
    "      INPUT: a folder (its contents), a file, or a .zip archive (its members)\n"
    "      N: the ANSI code page of the Windows the installer is for (default 1252)\n"
    "  qrxsfx check SCRIPT [INPUT...]    check a script, and its targets among the inputs\n"
    "  qrxsfx check setup.exe            check the script inside an installer\n"
    "  qrxsfx verify setup.exe [--password P | --password-file FILE]\n"
    "  check and verify take --code-page N as build does\n"
    "  qrxsfx list setup.exe\n"
    "exit codes: 0 clean, 1 warnings, 2 errors\n";

}  // namespace

int main(int argc, char** argv) {
  // argc is tested first because argv[1] is a null pointer when no command was given, and strcmp
  // must not see it.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    // Requested help is a result, so it goes to stdout; a bare call is a usage error, so the same
    // text goes to stderr.
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? qrxsfx::kExitErrors : qrxsfx::kExitClean;
  }
  const std::string command = argv[1];
  // With argc at least 2 the range is valid; `qrxsfx list` alone gives an empty vector.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build") return qrxsfx::RunBuild(args);
  if (command == "check") return qrxsfx::RunCheck(args);
  if (command == "verify") return qrxsfx::RunVerify(args);
  if (command == "list") return qrxsfx::RunList(args);
  std::fprintf(stderr, "qrxsfx: unknown command %s\n%s", command.c_str(), kUsage);
  return qrxsfx::kExitErrors;
}
