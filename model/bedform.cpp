#include "steps.h"
namespace shr {
void BEDFORM(const double&, const double&, const double&, const double&, const double&,
             const double&, const double&, const double&, const double&, const INT&) {}
}  // namespace shr
