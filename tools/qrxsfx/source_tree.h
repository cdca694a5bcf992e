// The files and folders an installer is built from. A folder input gives its
// contents (not its own name), a file input gives that file under its own
// name; symbolic links are followed when they lead to something inside the
// input folder they were found in (see followOutsideLinks). The result is sorted by archive name, so
// the archive's order never depends on the order the file system lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrxsfx {

struct SourceEntry {
  std::string name;           // archive name: UTF-8, "/" between components, folders end in "/"
  std::string path;           // file to read the data from; empty for folders
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970-01-01 UTC; negative before 1970
  bool isFolder = false;
  bool readOnly = false;      // no write permission for the owner
  std::size_t input = 0;      // the index of the input it came from
};

struct SourceOptions {
  // SOURCE_DATE_EPOCH: no time later than this is recorded, so a fresh
  // checkout (whose files are all as new as the checkout) builds the same bytes.
  std::optional<std::int64_t> latestTime;
  // Links inside a folder input that lead outside it are followed too,
  // instead of refused.
  bool followOutsideLinks = false;
};

// Collects `inputs` (paths of folders and files) into one sorted list.
// Every problem is added to `errors` (one line each, naming the file): a name
// Windows cannot hold, two entries that Windows would take as the same name,
// a link loop, a link leading out of its input, a file that is neither a regular file nor a folder, a name
// that is not UTF-8, or an input that cannot be read.
std::vector<SourceEntry> CollectSources(const std::vector<std::string>& inputs, const SourceOptions& options,
                                        std::vector<std::string>& errors);

// The time value of SOURCE_DATE_EPOCH, when it is set and a number.
std::optional<std::int64_t> SourceDateEpoch(std::string& error);

}  // namespace qrxsfx
