// Where the archive lies in an installer, and what its central directory
// lists, read with the engine's own locating and directory code: what the tool
// reports is what the module finds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/entry_record.h"

namespace qrxsfx {

struct ArchiveMap {
  int locateResult = 0;            // the engine's result of locating the archive (0: found)
  std::int64_t fileLength = 0;     // the whole file, a certificate table included
  std::int64_t archiveLength = 0;  // what the engine reads: the file up to a certificate table
  std::int64_t endRecordOffset = 0;  // the end record, or the ZIP64 end record when there is one
  std::int64_t extraBytes = 0;     // what the archive's offsets are off by
  qrx::EndRecordInfo end;
  bool zip64 = false;
  bool directoryComplete = false;  // every central header up to the end record was read
  std::vector<qrx::EntryRecord> entries;  // names with "\" between components, as the engine decodes them
  std::vector<std::string> lines;  // what the engine reported on the way (UTF-8)
};

// Runs the engine's LocateArchive on `path` and reads every central header.
ArchiveMap ReadArchiveMap(const std::string& path);

// The entries' names as the checker takes them: UTF-8, "/" between
// components, folders ending in "/".
std::vector<std::string> MemberNames(const ArchiveMap& map);

}  // namespace qrxsfx
