#include "steps.h"
namespace shr {
void OUTOUT(const INT&, const double&, const double&, const double&, const double&,
            const double&, const double&, const double&, const double&, const double&,
            const double&, const double&, const double&, const double&, const double&,
            const double&, const double&, const double&, const double&, const double&,
            const double&, const double&, const double&, const INT&, const INT&, const double&,
            const double&, const double&, const double&, const double&, const double&,
            const double&, const double&) {}
}  // namespace shr
