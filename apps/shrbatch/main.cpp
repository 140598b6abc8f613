// SHRBATCH: the sediment transport model in batch mode. Started without
// arguments in the folder that holds INDATA; writes OUTDATA and SEDOUT there.
#include "shrbat.h"

int main() { return shoalrun::SHRBAT(); }
