// The library's batch call on the runs of an INDATA file, timed: the runs are
// read with the batch reader first (not timed), then computed on all
// processors (or --threads N) with compute(inputs, results, threads).
//   library_batch INDATA [--threads N] [--repeat K]
// Prints the runs, the wall time of the computation (median of K) and the
// runs per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "channels.h"
#include "readbch.h"
#include "record.h"
#include "shoalrun/compute.h"
#include "steps.h"

using namespace shoalrun;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: library_batch INDATA [--threads N] [--repeat K]\n");
        return 1;
    }
    unsigned threads = 0;
    int repeat = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--threads")) threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string header;
    if (!in || !readLine(in, header)) {
        std::fprintf(stderr, "library_batch: cannot read %s\n", argv[1]);
        return 1;
    }
    indataStream() = &in;
    std::vector<RunInput> inputs;
    RunRecord r;
    while (READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F, r.RHOS,
                   r.RHOW, r.IP1, r.IP2)) {
        RunInput x;
        x.run_number = r.IRUN;
        x.depth = r.D;
        x.current_speed = r.U;
        x.current_height = r.Z;
        x.current_direction = r.DIR;
        x.wave_height = r.WHT;
        x.wave_period = r.PER;
        x.wave_direction = r.WDIR;
        x.grain_size = r.D50;
        x.roughness_height = r.RH;
        x.fraction = r.F;
        x.sediment_density = r.RHOS;
        x.water_density = r.RHOW;
        x.method = r.IP1;
        x.friction = r.IP2;
        inputs.push_back(x);
        channels().clear();
    }
    indataStream() = nullptr;
    channels().clear();
    std::vector<RunResult> results(inputs.size());
    std::vector<double> times;
    for (int k = 0; k < repeat; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        compute(inputs, results, threads);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    const double wall = times[times.size() / 2];
    std::printf("%zu runs, threads %u, wall %.3f s (median of %d), %.0f runs/s\n", inputs.size(),
                threads, wall, repeat, inputs.size() / wall);
    return 0;
}
