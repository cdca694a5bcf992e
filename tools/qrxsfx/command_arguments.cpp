// Options are matched exactly; there are no abbreviations, so that a script
// calling the tool keeps working when options are added.
#include "qrxsfx/command_arguments.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "qrxsfx/nearest_name.h"
#include "qrxsfx/script_encoding.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {

CommandArguments::CommandArguments(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                                   const std::set<std::string>& flags) {
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (operandsOnly || arg == "-" || arg.empty() || arg[0] != '-') {
      operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (withValue.count(name)) {
      if (equals != std::string::npos) {
        values_[name] = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        values_[name] = args[++i];
      } else {
        error_ = name + " needs a value";
        return;
      }
    } else if (flags.count(arg)) {
      flags_.insert(arg);
    } else {
      UnknownOption(arg, withValue, flags);
      return;
    }
  }
}

void CommandArguments::UnknownOption(const std::string& arg, const std::set<std::string>& withValue,
                                     const std::set<std::string>& flags) {
  std::vector<std::string_view> known = {"--help"};
  known.insert(known.end(), withValue.begin(), withValue.end());
  known.insert(known.end(), flags.begin(), flags.end());
  error_ = "unknown option " + arg;
  if (auto near = NearestName(std::string_view(arg).substr(0, arg.find('=')), known)) error_ += " (did you mean " + *near + "?)";
}

std::optional<std::string> CommandArguments::Value(const std::string& option) const {
  auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "qrxsfx: %s\n", message.c_str());
  return kExitErrors;
}

bool IsDeviceOrPipe(const std::string& path) {
  PathInfo info;
  return StatPath(path, true, info) && info.kind == PathKind::kOther;
}

bool CheckReadable(const std::string& path) {
  if (IsDeviceOrPipe(path)) {
    Failure(path + ": cannot be read: not a file");
    return false;
  }
  SystemFile file;
  if (!file.OpenRead(path)) {
    Failure(path + ": cannot be read: " + LastSystemError());
    return false;
  }
  return true;
}

bool ReadInputFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // A device or a pipe could be read forever: only a file is read.
  PathInfo info;
  if (StatPath(path, true, info) && info.kind != PathKind::kFile) {
    Failure(path + ": cannot be read: " + (info.kind == PathKind::kFolder ? "a folder" : "not a file"));
    return false;
  }
  SystemFile file;
  bool ok = file.OpenRead(path);
  std::uint8_t block[64 * 1024];
  for (std::size_t got = sizeof block; ok && got == sizeof block;) {
    ok = file.ReadAt(bytes.size(), block, sizeof block, got);
    if (ok) bytes.append(reinterpret_cast<const char*>(block), got);
  }
  if (!ok) Failure(path + ": cannot be read: " + LastSystemError());
  return ok;
}

bool CodePageOption(const CommandArguments& arguments, unsigned& codePage) {
  codePage = kDefaultCodePage;
  const auto given = arguments.Value("--code-page");
  if (!given) return true;
  char* end = nullptr;
  const unsigned long number = std::strtoul(given->c_str(), &end, 10);
  // An empty value needs its own test, since strtoul leaves *end at 0 there too. The range is
  // checked before the cast because a 64-bit 4294968548 would otherwise shrink to 1252.
  if (given->empty() || *end != 0 || number > 65535 || !IsWritableCodePage(static_cast<unsigned>(number))) {
    Failure("--code-page takes the ANSI code page of the Windows the installer is for: 874, 932, 936, 949, 950 "
            "or 1250 to 1258");
    return false;
  }
  codePage = static_cast<unsigned>(number);
  return true;
}

bool PasswordOption(const CommandArguments& arguments, std::string& password) {
  if (auto given = arguments.Value("--password")) {
    password = *given;
    return true;
  }
  auto file = arguments.Value("--password-file");
  if (!file) return true;
  std::ifstream in;
  if (!IsDeviceOrPipe(*file)) in.open(FsPath(*file), std::ios::binary);
  if (!in || !std::getline(in, password)) {
    Failure(*file + ": the password cannot be read");
    return false;
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

}  // namespace qrxsfx
