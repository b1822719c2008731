// Runs the registered benchmarks and ends with one line per pair: the
// subject's time per iteration and its baseline's (median and fastest of the
// repetitions), their ratios, and the verdict against the aim (on the
// medians), all from the same run.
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
    double Aim; // the ratio the subject should stay within; 0 for a figure shown without an aim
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
        std::printf("\n%-60s %23s %23s %15s %6s\n", "ratio", "subject (median, min)", "baseline (median, min)",
                    "median, min", "aim");
        for (const RatioPair &p : FPairs) {
            auto s = FSeconds.find(p.Subject), b = FSeconds.find(p.Baseline);
            if (s == FSeconds.end() || b == FSeconds.end())
                continue; // filtered out of this run
            const double subject = Median(s->second), baseline = Median(b->second);
            const double subjectMin = Min(s->second), baselineMin = Min(b->second);
            const double ratio = subject / baseline;
            char aim[16] = "-";
            if (p.Aim > 0)
                std::snprintf(aim, sizeof aim, "%.1fx", p.Aim);
            std::printf("%-60s %9.1fus %9.1fus %9.1fus %9.1fus %6.2fx %6.2fx %6s %s\n",
                        (p.Subject + " / " + p.Baseline).c_str(), subject * 1e6, subjectMin * 1e6, baseline * 1e6,
                        baselineMin * 1e6, ratio, subjectMin / baselineMin, aim,
                        p.Aim <= 0 ? "" : ratio <= p.Aim ? "ok" : "ABOVE AIM");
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
    static double Min(const std::vector<double> &Values) { return *std::min_element(Values.begin(), Values.end()); }
    std::vector<RatioPair> FPairs;
    std::map<std::string, std::vector<double>> FSeconds; // seconds per iteration, one per repetition
};

// Runs five repetitions of everything unless the command line says otherwise,
// with the further Defaults flags ("--name=value") that it does not set
// either; the ratios use the median repetition of each benchmark.
inline int RunWithRatios(int argc, char **argv, std::vector<RatioPair> Pairs, std::vector<std::string> Defaults = {})
{
    std::vector<char *> args(argv, argv + argc);
    Defaults.insert(Defaults.begin(), "--benchmark_repetitions=5");
    for (std::string &flag : Defaults) {
        const std::string name = flag.substr(0, flag.find('='));
        if (std::none_of(args.begin(), args.end(), [&](const char *a) { return std::string(a).starts_with(name); }))
            args.insert(args.begin() + 1, flag.data());
    }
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
