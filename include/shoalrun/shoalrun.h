// Shoalrun: sediment transport on a continental shelf under waves, a current
// or both. Include this header for the whole library interface.
#pragma once

#include "shoalrun/applicability.h"
#include "shoalrun/compute.h"
#include "shoalrun/cycle.h"
#include "shoalrun/fields.h"
#include "shoalrun/indata.h"
#include "shoalrun/input_buffer.h"
#include "shoalrun/reference.h"
#include "shoalrun/report.h"
#include "shoalrun/run.h"
