// Whole files as text: read in one piece, written atomically so that a failure leaves the file
// that was there untouched.
#pragma once

#include <string>

namespace finalehost {

// Reads the file at `path` into `text`. On failure answers false and says why in `error`,
// naming the path.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// Writes `text` to `path` through a temporary file beside it that is then renamed over it.
// On failure answers false, says why in `error` and leaves `path` as it was.
bool WriteTextFileAtomically(const std::string& path, const std::string& text,
                             std::string& error);

}  // namespace finalehost
