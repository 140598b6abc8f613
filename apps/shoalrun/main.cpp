// shoalrun: the command line on the Shoalrun library (see docs/shoalrun.1).
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "platform.h"
#include "shoalrun_main.h"

int main(int argc, char** argv) {
    // As SHRBATCH does: standard output takes a line feed as written, and
    // the threads' own variables are destroyed before their storage.
    shoalrun::platform::prepareProgram();
#if defined(_WIN32)
    // Standard input (the input "-") is read byte for byte, as a file is.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return shoalrun::shoalrunMain(argc, argv, std::cout, std::cerr);
}
