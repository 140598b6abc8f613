// The input read once (a file, a pipe or standard input) is part of the
// library's interface: see shoalrun/input_buffer.h.
#pragma once

#include "shoalrun/input_buffer.h"
