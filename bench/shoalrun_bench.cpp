// Google Benchmark timings of the model's hot routines: the Kelvin functions,
// the Smith concentration profile (F9Z at one height, CONCN for a whole run),
// the two combined-flow friction methods, the record formatter, and one whole
// run (steps 2 to 9) per transport method.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "blcom.h"
#include "concn.h"
#include "record_format.h"
#include "fricfac.h"
#include "kelvin.h"
#include "record.h"
#include "run_driver.h"
#include "shoalrun/compute.h"
#include "smith.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

// A run of the mixed corpus: 20 m of water, a 0.6 m/s current at 1 m, 1.5 m
// waves of 9 s, medium sand, along one line unless a method needs otherwise.
RunRecord sampleRun(INT IP1, INT IP2, bool waves = true, bool current = true) {
    RunRecord r;
    r.IRUN = 2;
    r.D = 20;
    r.U = current ? 0.6 : 0;
    r.Z = 1;
    r.DIR = 45;
    r.WHT = waves ? 1.5 : 0;
    r.PER = waves ? 9 : 0;
    r.WDIR = IP1 == 6 || IP2 == 2 ? 45 : 80;
    r.D50 = IP1 == 7 ? 0.00001 : IP1 == 3 ? 0.0003 : 0.0004;
    r.RH = 0;
    r.F = 1;
    r.RHOS = 2650;
    r.RHOW = 1025;
    r.IP1 = IP1;
    r.IP2 = IP2;
    return r;
}

void KelvinIntegerOrder(benchmark::State& state) {
    double x = 0.35, vr = 0, vi = 0;
    for (auto _ : state) {
        KELVIN(1, 0, 0.0, x, vr, vi);
        benchmark::DoNotOptimize(vr);
        benchmark::DoNotOptimize(vi);
    }
}
BENCHMARK(KelvinIntegerOrder);

void KelvinRealOrder(benchmark::State& state) {
    double x = 0.35, nu = 0.83, vr = 0, vi = 0;
    for (auto _ : state) {
        KELVIN(2, 0, nu, x, vr, vi);
        benchmark::DoNotOptimize(vr);
        benchmark::DoNotOptimize(vi);
    }
}
BENCHMARK(KelvinRealOrder);

// The suspension of a typical Smith run (CGS units).
const SuspensionInput kSmithSuspension{
    .D50 = 0.04, .RHOS = 2.65, .RHOW = 1.025, .F = 1.0, .PER = 9.0, .UCRS = 25.0, .FCW = 0.012, .UB = 60.0};

// The boundary-layer state and transform of a typical Smith run, left in
// BLCOM by one CONCN call.
void prepareSmithState() {
    Blcom& bl = BLCOM();
    USTARS(60.0, 0.04, 1.025, 0.012, 50.0);
    bl.T1 = 0;
    bl.T2 = 2.1;
    double sedx = 0;
    CONCN(kSmithSuspension, sedx);
    channels().clear();
}

void F9ZOneHeight(benchmark::State& state) {
    prepareSmithState();
    const Blcom& bl = BLCOM();
    const double z = 0.5 * (bl.Z0 + bl.ZA);
    for (auto _ : state) {
        double fz = 0;
        F9Z(fz, z);
        benchmark::DoNotOptimize(fz);
    }
}
BENCHMARK(F9ZOneHeight);

void CONCNWholeRun(benchmark::State& state) {
    prepareSmithState();
    for (auto _ : state) {
        double sedx = 0;
        CONCN(kSmithSuspension, sedx);
        benchmark::DoNotOptimize(sedx);
        channels().clear();
    }
}
BENCHMARK(CONCNWholeRun);

void FRIC2GrantMadsen(benchmark::State& state) {
    const GrantMadsenInput in{1, 0.6, 1, 0.4, 0.5, 9, 0.001};  // IRUN U Z PHI100 UB PER KB
    for (auto _ : state) {
        GrantMadsenResult out;
        FRIC2(in, out);
        benchmark::DoNotOptimize(out.FCW);
        benchmark::DoNotOptimize(out.UA);
    }
    channels().clear();
}
BENCHMARK(FRIC2GrantMadsen);

void FRIC4Smith(benchmark::State& state) {
    RunRecord r;
    r.U = 0.6;
    r.Z = 1;
    r.UB = 0.5;
    r.PER = 9;
    r.D50 = 0.0004;
    r.RHOW = 1025;
    for (auto _ : state) {
        r.RH = 0;
        FRIC4(r);
        benchmark::DoNotOptimize(r.FCW);
        benchmark::DoNotOptimize(r.USTCWS);
    }
}
BENCHMARK(FRIC4Smith);

void EditF(benchmark::State& state) {
    double v = 0.123456789;
    for (auto _ : state) {
        std::string s = editF(7, 2, v);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(EditF);

void EditE(benchmark::State& state) {
    double v = 3.5380012e-6;
    for (auto _ : state) {
        std::string s = editE(11, 4, v);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(EditE);

// One report line and one table line as OUTOUT builds them.
void RecordLines(benchmark::State& state) {
    for (auto _ : state) {
        Rec a;
        a.T(11).A("CURRENT SPEED 1 M. ABOVE SEABED           =").F(7, 2, 0.4987).A(" M/SEC");
        Rec b;
        b.I(3, 17).F(7, 4, 0.00612).F(8, 4, 0.01734).F(8, 4, 0.02113).F(8, 4, 0.03561)
            .F(8, 4, 0.04102).F(8, 4, 0.03998).F(8, 4, 0.0511).E(10, 3, 3.538e-6).F(7, 1, 45.0);
        benchmark::DoNotOptimize(a.str());
        benchmark::DoNotOptimize(b.str());
    }
}
BENCHMARK(RecordLines);

// READBCH over a thousand runs of INDATA held in memory (per run).
void ReadRuns(benchmark::State& state) {
    std::string text = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n";
    for (int i = 1; i <= 1000; ++i) {
        text += std::to_string(i) + " 19.48 0.428 1.00 351.0 0.31 12.03 30.9 0.000499 0.0000 0.50 " +
                "2650.0 1000.0 " + std::to_string(1 + i % 5) + " 1\r\n";
    }
    for (auto _ : state) {
        std::istringstream in(text);
        std::string header;
        std::getline(in, header);
        indataStream() = &in;
        RunRecord r;
        while (READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                       r.RHOS, r.RHOW, r.IP1, r.IP2)) {
            benchmark::DoNotOptimize(r.D);
        }
        indataStream() = nullptr;
        channels().clear();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ReadRuns);

// Steps 2 to 9 of one run with its report (what the driver does after
// READBCH), the output lines collected and dropped.
void WholeRun(benchmark::State& state, RunRecord proto) {
    for (auto _ : state) {
        RunRecord r = proto;
        computeBatchRun(r);
        benchmark::DoNotOptimize(r.SEDV);
        channels().clear();
    }
}
BENCHMARK_CAPTURE(WholeRun, EngelundHansen, sampleRun(1, 1));
BENCHMARK_CAPTURE(WholeRun, EinsteinBrown, sampleRun(2, 1));
BENCHMARK_CAPTURE(WholeRun, Bagnold, sampleRun(3, 1));
BENCHMARK_CAPTURE(WholeRun, Yalin, sampleRun(4, 1));
BENCHMARK_CAPTURE(WholeRun, AckersWhite, sampleRun(5, 1));
BENCHMARK_CAPTURE(WholeRun, SmithSuspendedGM, sampleRun(6, 1));
BENCHMARK_CAPTURE(WholeRun, SmithSuspendedSmith, sampleRun(6, 2));
BENCHMARK_CAPTURE(WholeRun, Cohesive, sampleRun(7, 1));
BENCHMARK_CAPTURE(WholeRun, EngelundHansenCurrentOnly, sampleRun(1, 1, false, true));
BENCHMARK_CAPTURE(WholeRun, YalinWavesOnly, sampleRun(4, 1, true, false));

// The same runs through the library interface: a fresh record, the reader's
// checks, steps 2 to 9, the results and warnings as data.
RunInput inputOf(const RunRecord& r) {
    RunInput in;
    in.run_number = r.IRUN;
    in.depth = r.D;
    in.current_speed = r.U;
    in.current_height = r.Z;
    in.current_direction = r.DIR;
    in.wave_height = r.WHT;
    in.wave_period = r.PER;
    in.wave_direction = r.WDIR;
    in.grain_size = r.D50;
    in.roughness_height = r.RH;
    in.fraction = r.F;
    in.sediment_density = r.RHOS;
    in.water_density = r.RHOW;
    in.method = r.IP1;
    in.friction = r.IP2;
    in.cohesive = {r.CINIT, r.TAUCE, r.TAUCD, r.WSET, r.PROBR, r.ERCOEF};
    return in;
}

void LibraryRun(benchmark::State& state, RunRecord proto) {
    const RunInput in = inputOf(proto);
    for (auto _ : state) {
        RunResult r = compute(in);
        benchmark::DoNotOptimize(r.volume_rate);
    }
}
BENCHMARK_CAPTURE(LibraryRun, EngelundHansen, sampleRun(1, 1));
BENCHMARK_CAPTURE(LibraryRun, EinsteinBrown, sampleRun(2, 1));
BENCHMARK_CAPTURE(LibraryRun, Bagnold, sampleRun(3, 1));
BENCHMARK_CAPTURE(LibraryRun, Yalin, sampleRun(4, 1));
BENCHMARK_CAPTURE(LibraryRun, AckersWhite, sampleRun(5, 1));
BENCHMARK_CAPTURE(LibraryRun, SmithSuspendedGM, sampleRun(6, 1));
BENCHMARK_CAPTURE(LibraryRun, SmithSuspendedSmith, sampleRun(6, 2));
BENCHMARK_CAPTURE(LibraryRun, Cohesive, sampleRun(7, 1));
BENCHMARK_CAPTURE(LibraryRun, EngelundHansenCurrentOnly, sampleRun(1, 1, false, true));
BENCHMARK_CAPTURE(LibraryRun, YalinWavesOnly, sampleRun(4, 1, true, false));

}  // namespace
}  // namespace shoalrun

BENCHMARK_MAIN();
