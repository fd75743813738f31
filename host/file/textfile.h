// Whole files as text: read in one piece, written atomically so that a failure leaves the file
// that was there untouched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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

// The same for a text made piece by piece, so that no more of it need be held at once: `make`
// is called once with a function that appends a piece to the file. Should `make` throw, the
// temporary file is removed, `path` left as it was, and the exception passed on.
using TextPieces = std::function<void(const std::function<void(std::string_view)>& append)>;
bool WriteTextFileAtomically(const std::string& path, const TextPieces& make, std::string& error);

}  // namespace finalehost
