// Whole-file reads and atomic whole-file writes, shared by every writer of
// the program (sprites, images, settings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file; EFOpenError("Cannot open file <name>") when it cannot
// be opened or read.
std::vector<std::uint8_t> ReadWholeFile(const std::string &FileName);

// Replaces FileName with the given bytes atomically: the bytes go to a
// temporary file in the same folder, which is then renamed over the target.
// EFCreateError("Cannot create file <name>") when the temporary file cannot be
// created, EWriteError("Stream write error") when writing or renaming fails.
// On any failure the old file is left as it was and no temporary file stays.
// A replaced file is flushed to disk before the rename. A new file gets the
// usual permissions (0666 less the umask); a replaced one keeps its own. A
// symbolic link is followed, so the file it names is replaced.
void WriteFileAtomically(const std::string &FileName, const void *Data, std::size_t Size);

inline void WriteFileAtomically(const std::string &FileName, const std::vector<std::uint8_t> &Bytes)
{
    WriteFileAtomically(FileName, Bytes.data(), Bytes.size());
}
