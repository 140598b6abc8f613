#include "blcom.h"

#include <cstring>
#include <type_traits>

namespace shoalrun {

Blcom& BLCOM() {
    thread_local Blcom state;
    return state;
}

void Blcom::clear() {
    // Every member is a number, whose 0 is all bits zero.
    static_assert(std::is_trivially_copyable_v<Blcom>);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

}  // namespace shoalrun
