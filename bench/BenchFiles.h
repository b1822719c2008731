// Temporary folders for the file benchmarks and the plain write they are
// measured against. A folder lies in memory (/dev/shm: the figures are what
// the CPU and the system calls cost) or on a real disk (where flushes and
// the file system's own work count too).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Whether Folder lies on a file system held in memory.
inline bool IsInMemory(const std::filesystem::path &Folder)
{
    struct statfs fs {};
    constexpr long TmpfsMagic = 0x01021994, RamfsMagic = 0x858458f6;
    return ::statfs(Folder.c_str(), &fs) == 0 && (fs.f_type == TmpfsMagic || fs.f_type == RamfsMagic);
}

inline std::filesystem::path FromEnvironment(const char *Name)
{
    const char *value = std::getenv(Name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// Memory: $KAVRIN_BENCH_DIR, else /dev/shm, else the temporary folder.
inline std::filesystem::path MemoryRoot()
{
    if (auto env = FromEnvironment("KAVRIN_BENCH_DIR"); !env.empty())
        return env;
    if (std::filesystem::is_directory("/dev/shm"))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A real disk: $KAVRIN_BENCH_DISK_DIR, else the first of /var/tmp, /tmp and
// the current folder that is not held in memory.
inline std::filesystem::path DiskRoot()
{
    if (auto env = FromEnvironment("KAVRIN_BENCH_DISK_DIR"); !env.empty())
        return env;
    for (const char *candidate : {"/var/tmp", "/tmp", "."})
        if (std::filesystem::is_directory(candidate) && !IsInMemory(candidate))
            return candidate;
    return std::filesystem::current_path();
}

// Flushes the file system that holds Folder, so that a benchmark does not
// pay for the dirty data of the one before it.
inline void SyncFileSystem(const std::filesystem::path &Folder)
{
    const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

class TempFolder {
public:
    static std::filesystem::path Root() { return MemoryRoot(); }

    explicit TempFolder(const std::filesystem::path &InRoot = Root())
    {
        std::string pattern = (InRoot / "kavrin-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder in " + InRoot.string());
        FPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return FPath; }
    std::string File(const std::string &Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

// Creates or truncates the file and writes the bytes: open, one write, close.
inline void PlainWrite(const std::string &FileName, const void *Data, std::size_t Size)
{
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, Data, Size) != ssize_t(Size))
        throw std::runtime_error("plain write failed: " + FileName);
    ::close(fd);
}

inline void PlainWrite(const std::string &FileName, const std::vector<std::uint8_t> &Bytes)
{
    PlainWrite(FileName, Bytes.data(), Bytes.size());
}

} // namespace bench
