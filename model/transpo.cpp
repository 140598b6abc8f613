#include "steps.h"
namespace shr {
void TRANSPO(const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const double&,
             const INT&, const INT&, const double&, const double&, const double&, const double&,
             const double&, const double&, double&, double&, double&, double&, double&, double&,
             double&, double&) {}
}  // namespace shr
