#include <cstdio>
#include <vector>

#include <shoalrun/shoalrun.h>

int main() {
    shoalrun::RunInput run;                 // defaults: fraction 1, 2650 and 1025 kg/m3
    run.depth = 20;                         // m
    run.current_speed = 0.8;                // m/s at 1 m above the bed
    run.wave_height = 1;                    // m
    run.wave_period = 8;                    // s
    run.current_direction = run.wave_direction = 45;   // degrees true, towards
    run.grain_size = 0.0002;                // m
    run.method = 1;                         // Engelund-Hansen
    const shoalrun::RunResult r = shoalrun::compute(run);
    std::printf("%s: %.6g kg/s/m towards %.1f degrees\n", shoalrun::statusName(r.status),
                r.mass_rate, r.direction);

    std::vector<shoalrun::RunInput> hours(8760, run);  // one value per hour of a year
    for (std::size_t h = 0; h < hours.size(); ++h) hours[h].current_speed = 0.2 + 0.6 * (h % 12) / 11.0;
    std::vector<shoalrun::RunResult> out(hours.size());
    shoalrun::compute(hours, out);          // all processors; same results on any number
    double sum = 0;
    for (const auto& o : out) if (o.status == shoalrun::RunStatus::Computed) sum += o.mass_rate;
    std::printf("mean rate over the year: %.6g kg/s/m\n", sum / out.size());
}
