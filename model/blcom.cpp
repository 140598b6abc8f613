#include "blcom.h"

namespace shr {

Blcom& BLCOM() {
    thread_local Blcom state;
    return state;
}

}  // namespace shr
