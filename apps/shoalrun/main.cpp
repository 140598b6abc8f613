// shoalrun: the command line on the Shoalrun library (see docs/shoalrun.1).
#include <iostream>

#include "shoalrun_main.h"

int main(int argc, char** argv) { return shoalrun::shoalrunMain(argc, argv, std::cout, std::cerr); }
