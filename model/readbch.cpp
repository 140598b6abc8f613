#include "steps.h"
namespace shr {
bool READBCH(INT&, double&, double&, double&, double&, double&, double&, double&, double&,
             double&, double&, double&, double&, INT&, INT&) {
    return false;  // placeholder until the INDATA reader is written
}
}  // namespace shr
