#include "FileUtils.h"

#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const std::uint8_t *data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The process's file-creation mask, read once: the program never changes it.
mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string &FileName, std::uint64_t MaxSize)
{
    // A name that is plainly no regular file is not even opened (opening a
    // device can have effects of its own); the descriptor is checked again
    // below, since the name may be replaced in between.
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(FileName);
    FileDescriptor file;
    file.fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > MaxSize)
        throw EFOpenError(FileName);
    // A plain file: reads may wait for the disk as usual.
    (void)::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    // Read straight into the result, sized from the file; a file that grows
    // while it is read is read to its end all the same, up to MaxSize.
    const std::uint64_t limit = MaxSize < SIZE_MAX ? MaxSize + 1 : SIZE_MAX;
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;
    try {
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(st.st_size) + 1, limit)));
        for (;;) {
            if (filled == bytes.size()) {
                if (filled >= limit)
                    throw EFOpenError(FileName);
                bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(filled) * 2, limit)));
            }
            ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw EFOpenError(FileName);
            }
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory();
    }
    if (filled > MaxSize)
        throw EFOpenError(FileName);
    bytes.resize(filled);
    return bytes;
}

namespace {

std::atomic<bool> UnnamedTemporariesAllowed{true};

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string &Path)
{
    const std::size_t slash = Path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : Path.substr(0, slash);
}

// The file that writing to FileName replaces: FileName itself, or the file
// that a symbolic link of that name points to. Replacing tells whether that
// file exists, and Existing then holds its status. Only a regular file is
// replaced: a folder, a FIFO, a device or a socket of that name (or behind
// a link of that name) is refused with EFCreateError, so that a settings
// file that names /dev/zero, say, never renames a file over a device.
std::string ReplacedFile(const std::string &FileName, struct stat &Existing, bool &Replacing)
{
    std::string target = FileName;
    Replacing = ::lstat(FileName.c_str(), &Existing) == 0;
    if (Replacing && S_ISLNK(Existing.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(FileName.c_str(), resolved) != nullptr)
            target = resolved;
        Replacing = ::stat(target.c_str(), &Existing) == 0;
    }
    if (Replacing && !S_ISREG(Existing.st_mode))
        throw EFCreateError(FileName);
    return target;
}

// A name beside Target that is not likely to be taken: Target's name (cut
// short when long) and six random characters.
std::string TemporaryName(const std::string &Target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    x ^= std::uint64_t(now.tv_nsec) * 0xBF58476D1CE4E5B9ull ^ std::uint64_t(::getpid()) << 32;
    const std::size_t slash = Target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    constexpr std::size_t MaxKept = NAME_MAX - 7; // room for "." and the six characters
    std::string name = Target.substr(0, nameStart + std::min(Target.size() - nameStart, MaxKept)) + ".";
    for (int i = 0; i < 6; ++i, x /= 62)
        name += Letters[x % 62];
    return name;
}

// Creates a new file under a temporary name beside Target; -1 when that
// fails (errno set).
int CreateNamedTemporary(const std::string &Target, mode_t Mode, std::string &Name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        Name = TemporaryName(Target);
        const int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An unnamed file in Folder, or -1 (errno set). EOPNOTSUPP, EISDIR and
// EINVAL say that the file system or the kernel offers no unnamed files.
int CreateUnnamed(const std::string &Folder, mode_t Mode)
{
    if (!UnnamedTemporariesAllowed.load(std::memory_order_relaxed)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
}

bool NoUnnamedFilesHere(int Error) { return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL; }

// Gives the unnamed file Fd the name Name; fails with EEXIST when the name is
// taken. Through /proc, which needs no privilege; without /proc, directly.
bool LinkUnnamed(int Fd, const std::string &Name)
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return false;
    return ::linkat(Fd, "", AT_FDCWD, Name.c_str(), AT_EMPTY_PATH) == 0;
}

// A complete new file that is still to take the place of its target: an
// unnamed file (Temp empty) or one under a temporary name. Dropping it
// unplaced removes it.
class TPendingFile {
public:
    TPendingFile() = default;
    TPendingFile(const TPendingFile &) = delete;
    TPendingFile &operator=(const TPendingFile &) = delete;
    TPendingFile(TPendingFile &&Other) noexcept { *this = std::move(Other); }
    TPendingFile &operator=(TPendingFile &&Other) noexcept
    {
        if (this != &Other) {
            Drop();
            Fd = std::exchange(Other.Fd, -1);
            Temp = std::move(Other.Temp);
            Target = std::move(Other.Target);
            Replacing = Other.Replacing;
        }
        return *this;
    }
    ~TPendingFile() { Drop(); }

    // Removes the file without giving it the target's place.
    void Drop()
    {
        if (Fd >= 0)
            ::close(std::exchange(Fd, -1));
        if (!Temp.empty())
            ::unlink(Temp.c_str());
        Temp.clear();
    }

    int Fd = -1;
    std::string Temp;
    std::string Target;
    bool Replacing = false;
};

// Writes the bytes to a new file beside Target, flushed to disk when Flush is
// set: unnamed where the file system allows, else under a temporary name.
// Mode is the new file's permissions; ExactMode sets them past the umask (a
// replaced file's own). Reported is the name in the error messages. Nothing
// is left behind when it fails.
TPendingFile WriteBeside(const std::string &Target, const std::string &Reported, const void *Data, std::size_t Size,
                         mode_t Mode, bool ExactMode, bool Replacing, bool Flush)
{
    TPendingFile file;
    file.Target = Target;
    file.Replacing = Replacing;
    file.Fd = CreateUnnamed(FolderOf(Target), Mode);
    if (file.Fd < 0) {
        if (!NoUnnamedFilesHere(errno))
            throw EFCreateError(Reported);
        file.Fd = CreateNamedTemporary(Target, Mode, file.Temp);
        if (file.Fd < 0) {
            file.Temp.clear();
            throw EFCreateError(Reported);
        }
    }
    if (ExactMode && (Mode & ProcessUmask()) != 0)
        (void)::fchmod(file.Fd, Mode); // permissions are best effort
    if (!WriteAll(file.Fd, static_cast<const std::uint8_t *>(Data), Size) || (Flush && ::fsync(file.Fd) != 0))
        throw EWriteError(); // file drops itself
    return file;
}

// Gives a complete file its target's place: a new unnamed file takes the
// target's name in one step; otherwise it takes a temporary name (an unnamed
// one) and is renamed over the target. So a kill leaves a stray file only
// between the link and the rename where unnamed files exist, and only while
// it writes where they do not. EWriteError when that fails; the file is then
// removed and the target stays as it was.
void PlaceFile(TPendingFile &File)
{
    if (File.Temp.empty()) {
        if (!File.Replacing && LinkUnnamed(File.Fd, File.Target)) {
            if (::close(std::exchange(File.Fd, -1)) != 0) {
                ::unlink(File.Target.c_str());
                throw EWriteError();
            }
            return;
        }
        // The name is taken: a temporary name, then the rename.
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            File.Temp = TemporaryName(File.Target);
            linked = LinkUnnamed(File.Fd, File.Temp);
            if (!linked && errno != EEXIST)
                break;
        }
        if (!linked) {
            File.Temp.clear();
            throw EWriteError();
        }
    }
    if (::close(std::exchange(File.Fd, -1)) != 0 || ::rename(File.Temp.c_str(), File.Target.c_str()) != 0)
        throw EWriteError(); // the file drops its temporary name
    File.Temp.clear();
}

// What a write to FileName replaces and with which permissions.
struct TReplaced {
    std::string Target;
    bool Replacing = false;
    mode_t Mode = 0666;
};

// A file that exists is replaced only when it may be written: the new file
// takes its place by a rename, which the folder's permissions allow, but a
// read-only or immutable file is one the user may not change, and writing it
// in place would fail to create it.
TReplaced ReplacedBy(const std::string &FileName)
{
    struct stat existing {};
    TReplaced r;
    r.Target = ReplacedFile(FileName, existing, r.Replacing);
    if (r.Replacing) {
        if (::faccessat(AT_FDCWD, r.Target.c_str(), W_OK, AT_EACCESS) != 0)
            throw EFCreateError(FileName);
        r.Mode = existing.st_mode & 07777;
    }
    return r;
}

class TSafeFileWriter final : public TFileWriter {
public:
    void WriteFile(const std::string &FileName, const void *Data, std::size_t Size) override
    {
        WriteFileAtomically(FileName, Data, Size);
    }
};

} // namespace

void SetUnnamedTemporaryFilesAllowed(bool Allowed) { UnnamedTemporariesAllowed.store(Allowed); }

void WriteFileAtomically(const std::string &FileName, const void *Data, std::size_t Size)
{
    const TReplaced r = ReplacedBy(FileName);
    TPendingFile file = WriteBeside(r.Target, FileName, Data, Size, r.Mode, r.Replacing, r.Replacing, true);
    PlaceFile(file);
}

TFileWriter &SafeFileWriter()
{
    static TSafeFileWriter writer;
    return writer;
}

TExportFileWriter::~TExportFileWriter()
{
    for (int fd : FFileSystems)
        ::close(fd);
}

void TExportFileWriter::WriteFile(const std::string &FileName, const void *Data, std::size_t Size)
{
    // A free name: written in place, the fewest system calls a file can take
    // (open, write, close).
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool written = WriteAll(fd, static_cast<const std::uint8_t *>(Data), Size);
        if (::close(fd) != 0 || !written) {
            ::unlink(FileName.c_str());
            throw EWriteError();
        }
        NoteFolder(FolderOf(FileName));
        return;
    }
    if (errno != EEXIST)
        throw EFCreateError(FileName);
    // A file of that name (or a link to one): replaced whole, so that a
    // failure leaves it as it was.
    const TReplaced r = ReplacedBy(FileName);
    TPendingFile file = WriteBeside(r.Target, FileName, Data, Size, r.Mode, r.Replacing, r.Replacing, false);
    PlaceFile(file);
    NoteFolder(FolderOf(r.Target));
}

void TExportFileWriter::Commit()
{
    bool ok = true;
    for (int fd : FFileSystems)
        ok = ::syncfs(fd) == 0 && ok;
    if (!ok)
        throw EWriteError();
}

void TExportFileWriter::NoteFolder(const std::string &Folder)
{
    if (!FFolders.empty() && FFolders.back().Path == Folder)
        return;
    for (const TFolder &known : FFolders)
        if (known.Path == Folder)
            return;
    struct stat st {};
    if (::stat(Folder.c_str(), &st) != 0)
        return; // gone already: nothing there to flush
    const auto device = static_cast<unsigned long long>(st.st_dev);
    const bool seen =
        std::any_of(FFolders.begin(), FFolders.end(), [&](const TFolder &f) { return f.Device == device; });
    FFolders.push_back({Folder, device});
    if (!seen) {
        const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            FFileSystems.push_back(fd);
    }
}
