// Operations on names that are not open: attributes, deletion and folders.
// Every call is tried with the name as given and, on failure, once more with
// its long-path form. Nothing is reported; callers decide.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;  // INVALID_FILE_ATTRIBUTES: no such name
constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeHidden = 0x02;
constexpr std::uint32_t kAttributeSystem = 0x04;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;
constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// The attribute word, or kInvalidFileAttributes when the name cannot be found.
std::uint32_t FileAttributesOf(const std::u16string& name);
bool SetAttributes(const std::u16string& name, std::uint32_t attributes);
bool DeleteOutputFile(const std::u16string& name);
bool RemoveFolder(const std::u16string& name);

// Results of CreateFolder.
constexpr int kFolderCreated = 0;
constexpr int kFolderFailed = 1;
constexpr int kFolderPathNotFound = 2;  // failed, and the last system error is "file/path not found"

// Creates one folder. A name ending in a dot or a space is created only
// through the long-path form, so the folder keeps that character. An existing
// name fails. With `setAttributes`, a created folder gets `attributes`.
int CreateFolder(const std::u16string& name, bool setAttributes, std::uint32_t attributes);

}  // namespace qrx
