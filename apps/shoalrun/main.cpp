// shoalrun: the command line on the Shoalrun library (see docs/shoalrun.1).
#include <iostream>

#include "platform.h"
#include "shoalrun_main.h"

int main(int argc, char** argv) {
    // As SHRBATCH does: standard output takes a line feed as written, and
    // the threads' own variables are destroyed before their storage.
    shoalrun::platform::prepareProgram();
    return shoalrun::shoalrunMain(argc, argv, std::cout, std::cerr);
}
