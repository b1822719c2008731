// Whole-file reads and atomic whole-file writes, shared by every writer of
// the program (sprites, images, settings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file the readers take: the sprite and bitmap formats address
// their content with 32-bit offsets and sizes, so no file of theirs holds
// more than 4 GiB.
inline constexpr std::uint64_t MaxReadFileSize = std::uint64_t(1) << 32;

// Reads the whole file; EFOpenError("Cannot open file <name>") when it cannot
// be opened or read, when it is not a regular file (a FIFO, a device, a
// directory, a socket), and when it holds more than MaxSize bytes. Nothing
// ever blocks: the file is opened without waiting (a FIFO without a writer
// would hold the open for ever) and checked on the open descriptor, so it
// cannot be swapped between the check and the read; a file larger than
// MaxSize is refused before any of it is read. EOutOfMemory when the memory
// for its bytes cannot be had.
std::vector<std::uint8_t> ReadWholeFile(const std::string &FileName, std::uint64_t MaxSize = MaxReadFileSize);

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
