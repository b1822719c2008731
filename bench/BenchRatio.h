// Runs the registered benchmarks and ends with one line per pair: the
// subject's time per iteration, its baseline's, and their ratio against the
// aim, all from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
    std::string Subject;
    std::string Baseline;
    double Aim; // the ratio the subject should stay within
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioPair> Pairs) : FPairs(std::move(Pairs)) {}

    void ReportRuns(const std::vector<Run> &Reports) override
    {
        for (const Run &run : Reports)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                FSeconds[run.run_name.str()].push_back(run.real_accumulated_time / double(run.iterations));
            }
        ConsoleReporter::ReportRuns(Reports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s %6s\n", "ratio", "subject", "baseline", "ratio", "aim");
        for (const RatioPair &p : FPairs) {
            auto s = FSeconds.find(p.Subject), b = FSeconds.find(p.Baseline);
            if (s == FSeconds.end() || b == FSeconds.end())
                continue; // filtered out of this run
            const double subject = Median(s->second), baseline = Median(b->second);
            const double ratio = subject / baseline;
            std::printf("%-44s %10.1fus %10.1fus %7.2fx %5.1fx %s\n", (p.Subject + " / " + p.Baseline).c_str(),
                        subject * 1e6, baseline * 1e6, ratio, p.Aim, ratio <= p.Aim ? "ok" : "ABOVE AIM");
        }
        std::fflush(stdout);
    }

private:
    // The median over the repetitions, which shrugs off a disturbed one.
    static double Median(std::vector<double> Values)
    {
        std::sort(Values.begin(), Values.end());
        const std::size_t n = Values.size();
        return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
    }
    std::vector<RatioPair> FPairs;
    std::map<std::string, std::vector<double>> FSeconds; // seconds per iteration, one per repetition
};

// Runs five repetitions of everything unless the command line says otherwise;
// the ratios use the median repetition of each benchmark.
inline int RunWithRatios(int argc, char **argv, std::vector<RatioPair> Pairs)
{
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char *a) { return std::string(a).starts_with("--benchmark_repetitions"); }))
        args.insert(args.begin() + 1, repetitions);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(Pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
