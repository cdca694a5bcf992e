// Making archive entry names safe to join to a destination folder, and
// turning them into names the file system accepts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qrx {

// Returns the index where the safe part of an entry name begins. Everything
// before the last parent reference («\..\» or a final «\..») is dropped, then
// drive letters, UNC server and share, leading separators and «.\» or «..\»
// components are skipped until none is left. The safe part never begins with
// a separator, a drive or a parent reference and contains no ".." component.
// `safePart`, when given, receives the text from that index.
std::size_t StripUnsafePrefix(std::u16string_view path, std::u16string* safePart = nullptr);

// The output name of an archive entry made safe to create below the current
// folder: everything up to the last parent reference (also «.. » or «...»,
// which Windows takes for one once it drops trailing dots and spaces), drive,
// server and share, leading separators and dot components is dropped
// (StripUnsafePrefix, repeated until nothing changes); a colon left over
// becomes "_" (it would name a stream) and a component that names a device
// ("CON", "nul.txt", "COM1 ") gets a "_" in front.
std::u16string SafeOutputName(const std::u16string& name);

// Whether a path component names a device: Windows opens one for these names
// in any folder, with or without an extension ("nul.txt", "COM1 "), so a file
// called that would be the device instead.
bool IsDeviceName(std::u16string_view component);

// Replaces characters a file name may not hold with "_". Always ? and *;
// with `extended` also < > | " and units below 32. A colon is replaced
// everywhere except at index 1 (after a drive letter).
void ReplaceInvalidNameChars(std::u16string& name, bool extended);

// On systems of version 6.0 and later, replaces `name` by its precomposed
// form; on failure, and on older systems, leaves it unchanged.
void PrecomposeName(std::u16string& name);

}  // namespace qrx
