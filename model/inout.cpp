#include "steps.h"
namespace shr {
void INOUT(const INT&, const double&, const double&, const double&, const double&, const double&,
           const double&, const double&, const double&, const double&, const double&,
           const double&, const double&, const double&, const double&, const double&,
           const double&, const double&, const double&, const INT&) {}
}  // namespace shr
