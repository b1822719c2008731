// Start-up to the first frame on screen: the program started with a unit
// file on its command line, as a whole process, against a bare Qt window of
// the main window's size (startup_bare_window), on the same X display.
//
// The program ends after its first painted frame because the benchmark sets
// KAVRIN_EXIT_AFTER_FIRST_FRAME=1 (src/app/main.cpp). It runs from a copy in
// a temporary folder, with the files that lie beside it, so that its settings
// file (kept beside a program whose folder is writable) is the benchmark's
// own: the first run starts without one, later runs read the one it left.
// After the frame the program shuts down as it always does, writing its
// settings; the folder lies in memory (/dev/shm, see BenchFiles.h), so the
// flush of that write does not stand in for the start-up.
// The unit file is a game-like one of the fixture writer: Move, Attack, Idle
// and Victory/Death blocks of 5 headings with 10 to 20 frames of 96 x 72.
//
// The two programs run in turns, after a few untimed runs of each; the
// output gives the minimum and the median wall time of each and their ratios
// (the aim is on the medians), and the processor time for reference.
//
//   startup_bench [--runs=N] [--warmup=N] [--aim=R] [--kavrin=PATH]
//
// --kavrin times another build of the program (for a before and after).
//
// Needs DISPLAY (scripts/bench runs it under Xvfb).
#include "BenchFiles.h"

#include "GameLikeSprite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto RunTimeout = std::chrono::seconds(30);

struct TOptions {
    int Runs = 40;
    int Warmup = 3;
    double Aim = 1.5;
    std::string Kavrin; // empty: the program beside this one
};

TOptions ParseOptions(int argc, char **argv)
{
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char *prefix) { return arg.substr(std::strlen(prefix)); };
        if (arg.starts_with("--runs="))
            options.Runs = std::max(1, std::stoi(value("--runs=")));
        else if (arg.starts_with("--warmup="))
            options.Warmup = std::max(0, std::stoi(value("--warmup=")));
        else if (arg.starts_with("--aim="))
            options.Aim = std::stod(value("--aim="));
        else if (arg.starts_with("--kavrin="))
            options.Kavrin = value("--kavrin=");
        else
            throw std::runtime_error("unknown argument " + arg +
                                     " (use --runs=N, --warmup=N, --aim=R, --kavrin=PATH)");
    }
    return options;
}

fs::path OwnFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The environment of the parent with the given variables set and the
// platform plugin left to the display (the other benchmarks run offscreen).
std::vector<std::string> ChildEnvironment(const std::vector<std::string> &Extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("KAVRIN_EXIT_AFTER_FIRST_FRAME="))
            continue;
        bool replaced = false;
        for (const std::string &x : Extra)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
        if (!replaced)
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.insert(env.end(), Extra.begin(), Extra.end());
    return env;
}

struct TProgram {
    std::string Name;
    std::vector<std::string> Args; // Args[0] is the executable
    std::vector<std::string> Env;
    std::string LogFile;            // its standard output and error
    std::vector<double> Seconds;    // wall time of each run
    std::vector<double> CpuSeconds; // user and system time of each run
};

struct TRunTime {
    double Wall = 0;
    double Cpu = 0;
};

std::string ReadLog(const std::string &FileName)
{
    std::ifstream in(FileName);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// Starts the program, waits for its end and answers its wall and processor
// time in seconds; a failure, a crash or a run beyond the time limit throws.
TRunTime RunOnce(const TProgram &Program)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : Program.Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : Program.Env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, Program.LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + Program.Args[0] + ": " + std::strerror(spawned));

    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (Clock::now() - start > RunTimeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            throw std::runtime_error(Program.Name + " did not end within 30 s (no frame painted?); its output:\n" +
                                     ReadLog(Program.LogFile));
        }
        // Polls finely: the runs take tens of milliseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    TRunTime time;
    time.Wall = std::chrono::duration<double>(Clock::now() - start).count();
    time.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(Program.Name + " failed (wait status " + std::to_string(status) +
                                 "); its output:\n" + ReadLog(Program.LogFile));
    return time;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

double Min(const std::vector<double> &Values) { return *std::min_element(Values.begin(), Values.end()); }

void WriteFile(const fs::path &Path, const std::vector<std::uint8_t> &Bytes)
{
    std::ofstream out(Path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + Path.string());
}

int Run(int argc, char **argv)
{
    const TOptions options = ParseOptions(argc, argv);
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        throw std::runtime_error("no DISPLAY: run under an X server (scripts/bench uses xvfb-run)");

    const fs::path bin = OwnFolder();
    bench::TempFolder temp;
    const fs::path root = temp.File("");

    // The program's folder: the program and the files that lie beside it.
    const fs::path programDir = root / "program";
    fs::create_directories(programDir);
    const fs::path program = options.Kavrin.empty() ? bin / "kavrin" : fs::path(options.Kavrin);
    if (!fs::exists(program))
        throw std::runtime_error("no program " + program.string());
    fs::copy_file(program, programDir / "kavrin");
    for (const char *name : {"terrain strip.bmp", "Sprite.ico"})
        if (fs::exists(bin / name))
            fs::copy_file(bin / name, programDir / name);

    const fs::path sprites = root / "sprites";
    fs::create_directories(sprites);
    const fs::path unitFile = sprites / "GU042.SPR";
    WriteFile(unitFile, fixture::GameLikeUnit(42, 10, 20));

    const fs::path config = root / "config";
    fs::create_directories(config);
    const std::vector<std::string> isolated = {"XDG_CONFIG_HOME=" + config.string()};

    std::vector<std::string> kavrinEnv = isolated;
    kavrinEnv.push_back("KAVRIN_EXIT_AFTER_FIRST_FRAME=1");
    TProgram bare{"bare Qt window", {(bin / "startup_bare_window").string()}, ChildEnvironment(isolated),
                  (root / "bare.log").string(), {}};
    TProgram kavrin{"kavrin " + unitFile.filename().string(),
                    {(programDir / "kavrin").string(), unitFile.string()}, ChildEnvironment(kavrinEnv),
                    (root / "kavrin.log").string(), {}};

    for (int i = 0; i < options.Warmup; ++i) {
        RunOnce(bare);
        RunOnce(kavrin);
    }
    for (int i = 0; i < options.Runs; ++i) {
        // In turns, so that a disturbance of the machine falls on both.
        for (TProgram *p : {&bare, &kavrin}) {
            const TRunTime time = RunOnce(*p);
            p->Seconds.push_back(time.Wall);
            p->CpuSeconds.push_back(time.Cpu);
        }
    }

    std::printf("start-up to the first painted frame, %d runs each (after %d untimed), under %s\n", options.Runs,
                options.Warmup, std::getenv("DISPLAY"));
    std::printf("%-28s %10s %10s %12s\n", "program", "min", "median", "median cpu");
    for (const TProgram *p : {&kavrin, &bare})
        std::printf("%-28s %8.1fms %8.1fms %10.1fms\n", p->Name.c_str(), Min(p->Seconds) * 1e3,
                    Median(p->Seconds) * 1e3, Median(p->CpuSeconds) * 1e3);
    const double medianRatio = Median(kavrin.Seconds) / Median(bare.Seconds);
    const double minRatio = Min(kavrin.Seconds) / Min(bare.Seconds);
    std::printf("\n%-44s %7s %6s\n", "ratio", "ratio", "aim");
    std::printf("%-44s %6.2fx %5.1fx %s\n", "kavrin / bare Qt window (medians)", medianRatio, options.Aim,
                medianRatio <= options.Aim ? "ok" : "ABOVE AIM");
    std::printf("%-44s %6.2fx %5.1fx %s\n", "kavrin / bare Qt window (minima)", minRatio, options.Aim,
                minRatio <= options.Aim ? "ok" : "ABOVE AIM");
    // Processor time is less swayed by other load on the machine, but the aim
    // is on the wall time, which also holds the waits on the X server.
    std::printf("%-44s %6.2fx %6s (for reference)\n", "kavrin / bare Qt window (median cpu)",
                Median(kavrin.CpuSeconds) / Median(bare.CpuSeconds), "");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
}
