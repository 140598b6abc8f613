// SHRBATCH: the sediment transport model in batch mode. Started without
// arguments in the folder that holds INDATA; writes OUTDATA and SEDOUT there.
#include "platform.h"
#include "shrbat.h"

int main() {
    shoalrun::platform::prepareProgram();
    return shoalrun::SHRBAT();
}
