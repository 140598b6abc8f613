// Fuzz target: a whole run (steps 2 to 9) from values built out of the fuzz
// bytes. The values are written as an INDATA line and read by READBCH, so
// only runs that the reader accepts are computed, exactly as in a batch; the
// cohesive parameters go through the COHESIVE file's parser. Each value is
// either a raw double, a value spread over a physically sensible range, or
// one of the edges (zero, the smallest and largest numbers, a tiny step).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "cohesive.h"
#include "fuzz_checks.h"
#include "readbch.h"
#include "record.h"
#include "run_driver.h"
#include "steps.h"
#include "channels.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint64_t bits(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | byte();
        return v;
    }
    // A value in [lo, hi] or, by the selector byte, a raw or edge value.
    double real(double lo, double hi) {
        static const double edges[] = {0.0, -0.0, 1e-308, 4.9e-324, 1e308, -1.0, 1.0,
                                       1e-6, 1e-3, 360.0, 0.5, 1e6};
        const std::uint8_t mode = byte();
        if (mode < 16) {
            const std::uint64_t b = bits(8);
            double v;
            std::memcpy(&v, &b, sizeof v);
            return v;
        }
        if (mode < 40) return edges[byte() % (sizeof edges / sizeof edges[0])];
        const double t = static_cast<double>(bits(2)) / 65535.0;
        return lo + t * (hi - lo);
    }
    int integer(int lo, int hi) {
        const std::uint8_t mode = byte();
        if (mode < 8) return static_cast<int>(static_cast<std::uint32_t>(bits(4)));
        return lo + static_cast<int>(byte() % static_cast<unsigned>(hi - lo + 1));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

std::string text(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %.17g", v);
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace shoalrun;
    Bytes b(data, size);
    std::string line = " " + std::to_string(b.integer(1, 999));
    line += text(b.real(0.5, 200));    // D
    line += text(b.real(0, 3));        // U
    line += text(b.real(0.05, 10));    // Z
    line += text(b.real(0, 360));      // DIR
    line += text(b.real(0, 10));       // WHT
    line += text(b.real(1, 20));       // PER
    line += text(b.real(0, 360));      // WDIR
    line += text(b.real(1e-6, 0.05));  // D50
    line += text(b.real(0, 0.2));      // RH
    line += text(b.real(0, 1));        // F
    line += text(b.real(1100, 8000));  // RHOS
    line += text(b.real(900, 1100));   // RHOW
    line += " " + std::to_string(b.integer(0, 8)) + " " + std::to_string(b.integer(0, 3));
    std::string cohesive;
    for (int k = 0; k < 6; ++k) cohesive += text(b.real(0, 1));

    // FUZZ_SHOW_INPUT=1 build-fuzz/fuzz_run FILE shows the run as INDATA and
    // COHESIVE would hold it, to reproduce a finding with SHRBATCH.
    if (std::getenv("FUZZ_SHOW_INPUT"))
        std::fprintf(stderr, "INDATA run:%s\nCOHESIVE:%s\n", line.c_str(), cohesive.c_str());

    channels().clear();
    RunRecord r;
    CohesiveInput p;
    std::string error;
    if (parseCohesiveParameters(cohesive, p, error)) applyCohesiveParameters(p, r);
    std::istringstream in(line + "\n", std::ios::binary);
    indataStream() = &in;
    const bool accepted = READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50,
                                  r.RH, r.F, r.RHOS, r.RHOW, r.IP1, r.IP2);
    indataStream() = nullptr;
    if (accepted) {
        // A case the model cannot compute (a grain too fine, a Kelvin
        // argument of zero) ends the run there; the batch goes on.
        const bool stopped = !computeBatchRun(r);
        // A computed run leaves exactly one table line of 75 characters.
        const std::string& sed = channels().sedout;
        if (!stopped && (sed.size() != 76 || sed.back() != '\n')) std::abort();
    }
    const Channels& c = channels();
    if (fuzzcheck::holdsNonFiniteText(c.console) || fuzzcheck::holdsNonFiniteText(c.outdata) ||
        fuzzcheck::holdsNonFiniteText(c.sedout))
        std::abort();
    channels().clear();
    return 0;
}
