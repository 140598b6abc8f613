#include "steps.h"
namespace shr {
void OSCIL(const double&, const double&, const double&, double&, double&, double&, INT&) {}
}  // namespace shr
