// The tool's argument reader: options with a value ("-o FILE", "--level 9",
// "--level=9"), flags, and the operands left over, for one subcommand.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qrxsfx {

class CommandArguments {
 public:
  // `withValue` and `flags` name the options the subcommand knows ("-o",
  // "--level"). Anything else starting with "-" is an error that names the
  // nearest known option, except "-" alone and everything after "--", which
  // are operands.
  CommandArguments(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                   const std::set<std::string>& flags);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  std::optional<std::string> Value(const std::string& option) const;
  bool Flag(const std::string& option) const { return flags_.count(option) != 0; }
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  void UnknownOption(const std::string& arg, const std::set<std::string>& withValue,
                     const std::set<std::string>& flags);

  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  std::vector<std::string> operands_;
  std::string error_;
};

// The subcommands; each returns the tool's exit code: 0 clean, 1 warnings,
// 2 errors.
int RunBuild(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunVerify(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunManifest(const std::vector<std::string>& args);

constexpr int kExitClean = 0;
constexpr int kExitWarnings = 1;
constexpr int kExitErrors = 2;

// Prints "qrxsfx: MESSAGE" on standard error and returns kExitErrors.
int Failure(const std::string& message);

// Whether `path` can be opened for reading; false after saying why, so that a
// missing installer is not reported as one without an archive.
bool CheckReadable(const std::string& path);

// Whether `path` names a device or a named pipe, which a read could wait on
// or take bytes from forever.
bool IsDeviceOrPipe(const std::string& path);

// The whole of the file at `path` (a script, a language file); false after
// saying why it cannot be read, a folder given for the file included.
bool ReadInputFile(const std::string& path, std::string& bytes);

// The code page of --code-page, or 1252 without it; false after reporting a
// code page the builder does not write.
bool CodePageOption(const CommandArguments& arguments, unsigned& codePage);

// The password given with --password or read from --password-file (its
// first line), or the empty text; false after reporting a file that cannot
// be read.
bool PasswordOption(const CommandArguments& arguments, std::string& password);

}  // namespace qrxsfx
