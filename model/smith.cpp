#include "smith.h"
namespace shr {
void SMITH(double&, double&, double&, double&, double&, double&, double&, double&, double&,
           double&, double&, double&, INT&, double& SEDV) {
    SEDV = 0;  // placeholder until the suspended-load method is written
}
}  // namespace shr
