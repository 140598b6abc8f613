#include "steps.h"
namespace shr {
void TIMING(const double&, const double&, const double&, const double&, const double&,
            const double&, const double&, const double&, const double&, const double&, double&,
            double&, double&, double&, double&, double&, double&, double&, double&, double&,
            double&) {}
}  // namespace shr
