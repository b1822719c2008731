// Whole-file reads and the whole-file writers of the program: the safe
// replace of one file (sprites, settings, single images) and the writer of an
// export's many images, which are made durable together at its end.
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

// Replaces FileName with the given bytes, atomically and durably: the bytes
// go to a temporary file in the same folder (unnamed where the file system
// allows, so that a process killed while it writes leaves nothing behind),
// which is flushed to disk and only then given the target's name, by a
// rename over an existing file. EFCreateError("Cannot create file <name>")
// when no temporary file can be made, EWriteError("Stream write error") when
// writing, flushing or renaming fails. On any failure the old file is left
// as it was and no temporary file stays. A new file gets the usual
// permissions (0666 less the umask); a replaced one keeps its own. A symbolic
// link is followed, so the file it names is replaced.
void WriteFileAtomically(const std::string &FileName, const void *Data, std::size_t Size);

inline void WriteFileAtomically(const std::string &FileName, const std::vector<std::uint8_t> &Bytes)
{
    WriteFileAtomically(FileName, Bytes.data(), Bytes.size());
}

// Where a writer of image files puts each file it has built.
class TFileWriter {
public:
    virtual ~TFileWriter() = default;
    virtual void WriteFile(const std::string &FileName, const void *Data, std::size_t Size) = 0;
    void WriteFile(const std::string &FileName, const std::vector<std::uint8_t> &Bytes)
    {
        WriteFile(FileName, Bytes.data(), Bytes.size());
    }
};

// The writer of single saves: WriteFileAtomically.
TFileWriter &SafeFileWriter();

// Writes the many files of one export, none of them flushed on its own: a
// name that is free is created exclusively and written in place (removed
// again when its write fails), an existing file is replaced through a
// temporary file (unnamed where the file system allows) and a rename, as
// WriteFileAtomically does but without its flush. Commit then makes
// everything written durable at once, with one flush of each file system
// written. The failures and what they leave are those of
// WriteFileAtomically; files written before a failure stay.
class TExportFileWriter final : public TFileWriter {
public:
    TExportFileWriter() = default;
    TExportFileWriter(const TExportFileWriter &) = delete;
    TExportFileWriter &operator=(const TExportFileWriter &) = delete;
    ~TExportFileWriter() override;

    using TFileWriter::WriteFile;
    void WriteFile(const std::string &FileName, const void *Data, std::size_t Size) override;
    // Flushes every file system written to so far; EWriteError when the
    // system reports that data could not be written.
    void Commit();

private:
    void NoteFolder(const std::string &Folder);

    struct TFolder {
        std::string Path;
        unsigned long long Device;
    };
    std::vector<TFolder> FFolders;  // every folder written into, with its file system
    std::vector<int> FFileSystems;  // an open folder of each file system written
};

// For tests: whether the writers may use unnamed temporary files where the
// file system offers them (the default); off, they always use named ones,
// as on a file system without them.
void SetUnnamedTemporaryFilesAllowed(bool Allowed);
