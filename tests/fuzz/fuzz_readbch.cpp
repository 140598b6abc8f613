// Fuzz target: the INDATA reader over arbitrary bytes, as the driver uses it
// (header line, then READBCH until the end of the file). Besides the
// sanitizers' findings it stops on a run that READBCH accepts although the
// model is undefined for it, and on a message that prints a value that is
// not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_checks.h"
#include "readbch.h"
#include "record.h"
#include "steps.h"
#include "channels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace shoalrun;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size),
                          std::ios::binary);
    channels().clear();
    std::string header;
    if (!readLine(in, header)) return 0;
    indataStream() = &in;
    RunRecord r;
    // Each accepted run consumes at least one byte of input.
    for (std::size_t n = 0; n <= size; ++n) {
        if (!READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F, r.RHOS,
                     r.RHOW, r.IP1, r.IP2))
            break;
        const double reals[] = {r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR,
                                r.D50, r.RH, r.F, r.RHOS, r.RHOW};
        for (double v : reals)
            if (!std::isfinite(v)) std::abort();
        if (r.D <= 0 || r.U < 0 || r.Z <= 0 || r.WHT < 0 || (r.WHT > 0 && r.PER <= 0) ||
            r.D50 <= 0 || r.RH < 0 || r.F < 0 || r.RHOW <= 0 || r.RHOS <= r.RHOW)
            std::abort();
        if ((r.IP1 == 6 || r.IP2 == 2) && r.WHT == 0) std::abort();
    }
    indataStream() = nullptr;
    const Channels& c = channels();
    if (fuzzcheck::holdsNonFiniteText(c.console) || fuzzcheck::holdsNonFiniteText(c.outdata))
        std::abort();
    channels().clear();
    return 0;
}
