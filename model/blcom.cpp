/*
 * Keeps one zero-initialised state per thread, built on the first call and handed out by
 * reference.
 */
#include "blcom.h"

namespace shoalrun {

Blcom& BLCOM() {
    thread_local Blcom state;
    return state;
}

}  // namespace shoalrun
