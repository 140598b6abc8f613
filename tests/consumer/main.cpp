// Computes runs with the installed library: one run with compute(), a batch
// on two threads, and the wave cycle of the run, and prints what a user would
// check: the status, the rates and the phase times, and the thresholds.
#include <cmath>
#include <cstdio>
#include <vector>

#include <shoalrun/shoalrun.h>

int main() {
    shoalrun::RunInput run;
    run.depth = 10;                 // m
    run.current_speed = 0.35;       // m/s at 1 m
    run.current_direction = 90;     // towards east
    run.wave_height = 1;            // m
    run.wave_period = 8;            // s
    run.wave_direction = 0;         // towards north
    run.grain_size = 0.0003;        // m
    run.method = 1;                 // Engelund-Hansen

    const shoalrun::RunResult r = shoalrun::compute(run);
    std::printf("version %s\n", shoalrun::version());
    std::printf("status %s\n", shoalrun::statusName(r.status));
    std::printf("mass_rate %.17g\n", r.mass_rate);
    std::printf("TSUSOFF %.17g TSUSON %.17g TBEDOFF %.17g\n", r.time_suspension_off,
                r.time_suspension_on, r.time_bedload_off);

    std::vector<shoalrun::RunInput> batch(40, run);
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].current_speed = 0.05 * (i + 1);
    std::vector<shoalrun::RunResult> results(batch.size());
    shoalrun::compute(batch, results, 2);
    int computed = 0;
    for (const auto& x : results) computed += x.status == shoalrun::RunStatus::Computed;
    std::printf("batch %d of %zu computed, run 7 mass_rate %.17g\n", computed, results.size(),
                results[6].mass_rate);

    const shoalrun::WaveCycle c = shoalrun::waveCycle(run, 8);
    std::printf("cycle %zu samples:", c.samples.size());
    for (const auto& s : c.samples) std::printf(" %s", shoalrun::phaseName(s.phase));
    std::printf("\n");
    return r.status == shoalrun::RunStatus::Computed && computed == 40 ? 0 : 1;
}
