// The library's batch call on the runs of an INDATA file, timed: the runs are
// read with readIndata first (not timed), then computed on all
// processors (or --threads N) with compute(inputs, results, threads).
//   library_batch INDATA [--threads N] [--repeat K] [--bedform-texts on|off]
//                 [--fast-forms on|off] [--fresh-results on|off]
// (--fresh-results on: each call computes into results made for it, in the
// timed call, as a caller that keeps every call's results does; they are
// let go after the time is taken. Without it the results are reused.)
// Prints the runs, the wall time of the computation (median of K), the runs
// per second, and the processor time the process spent in it (median of K:
// on a shared machine a thread held to one processor may have to wait for
// it, which the wall time counts and the processor time does not).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

#include "shoalrun/compute.h"
#include "shoalrun/indata.h"

using namespace shoalrun;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: library_batch INDATA [--threads N] [--repeat K] [--bedform-texts on|off] "
                     "[--fast-forms on|off] [--fresh-results on|off]\n");
        return 1;
    }
    unsigned threads = 0;
    int repeat = 3;
    ComputeOptions options;
    bool fresh = false;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--threads")) threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--bedform-texts")) options.bedformTexts = std::strcmp(argv[i + 1], "off") != 0;
        if (!std::strcmp(argv[i], "--fast-forms")) options.fastForms = !std::strcmp(argv[i + 1], "on");
        if (!std::strcmp(argv[i], "--fresh-results")) fresh = !std::strcmp(argv[i + 1], "on");
    }
    const InputFile file = readIndata(argv[1]);
    if (!file.error.empty()) {
        std::fprintf(stderr, "library_batch: %s\n", file.error.c_str());
        return 1;
    }
    std::vector<RunInput> inputs;
    inputs.reserve(file.rows.size());
    for (const auto& row : file.rows)
        if (row.status == RunStatus::Computed) inputs.push_back(row.input);
    std::vector<RunResult> results(inputs.size());
    std::vector<double> times, cpuTimes;
    auto processorSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    for (int k = 0; k < repeat; ++k) {
        const double c0 = processorSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (fresh) results = std::vector<RunResult>(inputs.size());
        compute(inputs, results, threads, options);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpuTimes.push_back(processorSeconds() - c0);
        if (fresh) std::vector<RunResult>().swap(results);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double wall = times[times.size() / 2];
    const double cpu = cpuTimes[cpuTimes.size() / 2];
    std::printf("%zu runs, threads %u, wall %.4f s (median of %d), %.0f runs/s, cpu %.4f s\n",
                inputs.size(), threads, wall, repeat, inputs.size() / wall, cpu);
    return 0;
}
