#include "steps.h"
namespace shr {
void THRESH(const double&, const double&, const double&, const double&, const double&,
            const INT&, const double&, double&, double&, double&, double&, double&, double&,
            double&) {}
}  // namespace shr
