// Whole files as text: read in one piece, written atomically so that a failure leaves the file
// that was there untouched.
#pragma once

#include <string>

namespace finalehost {

// Reads the file at `path` into `text`. On failure answers false and says why in `error`,
// naming the path (a directory is refused as one).
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// Writes `text` to `path` through a temporary file that is then renamed over it. The temporary
// file gets a name of its own, created exclusively beside the file written, so no file of the
// user's is ever reused or followed. An existing file keeps its permissions; a new one gets
// 0666 less the umask. When `path` is a symbolic link, the file it points to is written and
// the link stays a link. On failure answers false, says why in `error` (the system's reason,
// naming the path), removes the temporary file and leaves `path` as it was.
bool WriteTextFileAtomically(const std::string& path, const std::string& text,
                             std::string& error);

}  // namespace finalehost
