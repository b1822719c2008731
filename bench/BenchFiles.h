// A temporary folder for the file benchmarks and the plain write they are
// measured against. The folder lies in $KAVRIN_BENCH_DIR, else in /dev/shm
// (memory: the figures are what the CPU and the system calls cost, not the
// disk, whose flushes would swamp them), else in the temporary folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

class TempFolder {
public:
    static std::filesystem::path Root()
    {
        if (const char *env = std::getenv("KAVRIN_BENCH_DIR"); env && *env)
            return env;
        if (std::filesystem::is_directory("/dev/shm"))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    TempFolder()
    {
        std::string pattern = (Root() / "kavrin-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        FPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    std::string File(const std::string &Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

// Creates or truncates the file and writes the bytes with one write call.
inline void PlainWrite(const std::string &FileName, const std::vector<std::uint8_t> &Bytes)
{
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()))
        throw std::runtime_error("plain write failed");
    ::close(fd);
}

} // namespace bench
