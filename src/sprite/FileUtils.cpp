#include "FileUtils.h"

#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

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

void WriteFileAtomically(const std::string &FileName, const void *Data, std::size_t Size)
{
    // Follow a link so that the file it names is replaced, not the link.
    std::string target = FileName;
    struct stat existing {};
    bool replacing = ::lstat(FileName.c_str(), &existing) == 0;
    if (replacing && S_ISLNK(existing.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(FileName.c_str(), resolved) != nullptr)
            target = resolved;
        replacing = ::stat(target.c_str(), &existing) == 0;
    }
    if (replacing && S_ISDIR(existing.st_mode))
        throw EFCreateError(FileName);

    std::string temp = target + ".XXXXXX";
    FileDescriptor file;
    file.fd = ::mkstemp(temp.data());
    if (file.fd < 0)
        throw EFCreateError(FileName);

    const mode_t mode = replacing ? existing.st_mode & 07777 : 0666 & ~ProcessUmask();

    (void)::fchmod(file.fd, mode); // permissions are best effort
    bool ok = WriteAll(file.fd, static_cast<const std::uint8_t *>(Data), Size);
    // Replacing a file: its new content must be on disk before the rename
    // makes it the file, or a crash could leave neither version. A new file
    // replaces nothing, so it is not worth a flush (exports write thousands).
    if (replacing)
        ok = ok && ::fsync(file.fd) == 0;
    ok = ::close(file.fd) == 0 && ok;
    file.fd = -1;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw EWriteError();
    }
}
