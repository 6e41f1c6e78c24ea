// After Google Benchmark's own output: the reporter that keeps every ratio
// round's counters while passing the runs on, and the summary it gives,
// each ratio's median and spread over the rounds (and over the layouts,
// where a round takes them) against its target, and the times in cycles of
// the clock measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Per benchmark and counter: the value of every repetition, or, where only
// aggregates were reported (--benchmark_display_aggregates_only), their
// median, lowest and highest.
struct Spread {
    std::vector<double> values;
    std::map<std::string, double> aggregates;
    size_t rounds = 0;

    bool empty() const { return values.empty() && aggregates.empty(); }
    double median() const;
    double low() const;
    double high() const;

private:
    double aggregate(const std::string& name) const;
};

// Passes everything to the reporter shown (the one --benchmark_format
// chose) and keeps the counters for the summary.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CollectingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    bool empty() const { return spreads_.empty(); }

    // The counter's spread over the rounds; nullptr if it was not reported.
    const Spread* find(const std::string& benchmark, const std::string& counter) const;

private:
    benchmark::BenchmarkReporter* shown_;
    std::map<std::string, Spread> spreads_;
};

// The summary's text; empty when nothing ran (--benchmark_list_tests).
std::string summary(const CollectingReporter& reporter, double run_seconds);
