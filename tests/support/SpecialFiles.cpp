#include "SpecialFiles.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<TSpecialFile> MakeSpecialFiles(const std::string &Dir, const std::string &Extension)
{
    std::vector<TSpecialFile> files;
    const std::string fifo = Dir + "/fifo" + Extension;
    if (::mkfifo(fifo.c_str(), 0600) == 0)
        files.push_back({"FIFO", fifo});
    const std::string folder = Dir + "/folder" + Extension;
    if (::mkdir(folder.c_str(), 0700) == 0)
        files.push_back({"folder", folder});
    const std::string device = Dir + "/device" + Extension;
    if (::symlink("/dev/zero", device.c_str()) == 0)
        files.push_back({"device", device});
    const std::string sparse = Dir + "/sparse" + Extension;
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool made = ::ftruncate(fd, off_t(SparseFileSize)) == 0;
        ::close(fd);
        if (made)
            files.push_back({"sparse file over 4 GiB", sparse});
        else
            ::unlink(sparse.c_str());
    }
    return files;
}

TFifoRelease::TFifoRelease(std::string FifoPath) : FPath(std::move(FifoPath))
{
    FWatcher = std::thread([this] { Watch(); });
}

TFifoRelease::~TFifoRelease()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FWatcher.join();
}

void TFifoRelease::Watch()
{
    std::unique_lock<std::mutex> guard(FLock);
    // A reader that does not block is done long before the first look.
    while (!FWake.wait_for(guard, std::chrono::seconds(3), [this] { return FStop; })) {
        // Opening for writing without waiting succeeds only while a reader
        // holds the FIFO open: that reader is stuck. Opening and closing it
        // lets the reader's open return and its read see the end.
        const int fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            FBlocked = true;
            ::close(fd);
        }
    }
}
