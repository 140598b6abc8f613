#include "steps.h"
namespace shr {
void FRICFAC(const INT&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, double&, const double&,
             const INT&, double&, double&, double&, double&, double&, double&, double&, double&,
             double&, double&, double&, double&) {}
}  // namespace shr
