// Files that are not plain files, for the tests of every reader: a FIFO
// without a writer, a folder, a character device, and a sparse file larger
// than 4 GiB. Each reader must refuse them at once, as it refuses a file it
// cannot read.
//
// A reader that opens the FIFO the blocking way would hang the test for
// ever; TFifoRelease guards against that: while it lives, a watcher checks
// every few seconds whether someone holds the FIFO open for reading (which
// only a blocked reader does) and then opens it for writing and closes it
// again, which lets the reader go on (it reads an empty file). The test then
// fails on Blocked() instead of hanging.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TSpecialFile {
    std::string Kind; // "FIFO", "folder", "device", "sparse file over 4 GiB"
    std::string Path;
};

// Makes the special files in Dir, each with a name ending in Extension
// (".spr", ".bmp", ".ini"), and answers them. The device is a link to
// /dev/zero, which reads zeros without end. A file system without sparse
// files gets no sparse file (the list then holds three entries).
std::vector<TSpecialFile> MakeSpecialFiles(const std::string &Dir, const std::string &Extension);

// The size of the sparse file: one byte more than 4 GiB.
inline constexpr unsigned long long SparseFileSize = (1ull << 32) + 1;

class TFifoRelease {
public:
    explicit TFifoRelease(std::string FifoPath);
    ~TFifoRelease();
    TFifoRelease(const TFifoRelease &) = delete;
    TFifoRelease &operator=(const TFifoRelease &) = delete;

    // Whether a reader blocked on the FIFO and had to be released.
    bool Blocked() const { return FBlocked; }

private:
    void Watch();

    std::string FPath;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::atomic<bool> FBlocked{false};
    std::thread FWatcher;
};
