// The two report files (OUTDATA and SEDOUT) tried for writing before either
// is emptied: a pair of which one cannot be written leaves the other as it was.
#pragma once

#include <string>

namespace shoalrun {

// Opens each of the two files for appending, as it stands (a missing one is
// created), and closes them again. False, with errno of the failure, when
// one cannot be opened: a file created here is removed again. `created`
// says which of the two did not exist before.
bool tryOutputPair(const std::string (&names)[2], bool (&created)[2]);

}  // namespace shoalrun
