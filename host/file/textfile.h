// Whole files as text: read in one piece, up to a size that holds any real score, and written
// atomically so that a failure leaves the file that was there untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/file/filecalls.h"

namespace finalehost {

// The most the host reads of one file, 1 GiB: a score document of a million tuplets (about
// 990 MB at two one-note entries a tuplet) fits, and a device or stream without end (/dev/zero)
// is refused with its name instead of filling the memory.
inline constexpr uint64_t kLargestReadFile = uint64_t{1} << 30;

// Reads the file at `path` into `text`. On failure answers false and says why in `error`,
// naming the path (a directory is refused as one, and so is a file of more than `largest`
// bytes: a plain file by its size, before it is read).
bool ReadTextFile(const std::string& path, std::string& text, std::string& error,
                  uint64_t largest = kLargestReadFile);
// Reads standard input to its end, likewise ("standard input" in messages).
bool ReadStandardInput(std::string& text, std::string& error, uint64_t largest = kLargestReadFile);

// The file that `path` names once the symbolic links at its end are followed: a link that points
// nowhere yet names the file that writing it creates. Links among the directories above need
// no following, a rename through them lands where the file is. False with the system's reason
// for a link that cannot be read or a loop of links.
bool FollowLinks(const std::string& path, std::string& real, std::string& reason);

// Writes `text` to `path` through a temporary file that is then renamed over it. The temporary
// file gets a short name of its own beside the file written, created exclusively (never a file
// or a link already there), and is flushed to the disk before the rename. The temporaries that
// an earlier write of the same file left when its process was killed are removed first (only
// those whose process is gone). An existing file keeps its permissions; a new one gets 0666
// less the umask. When `path` is a symbolic link, the file it points to is written and the
// link stays a link. On failure answers false, says why in `error` (the system's reason,
// naming the path), removes the temporary file and leaves `path` as it was. `calls` makes the
// file-system calls.
bool WriteTextFileAtomically(const std::string& path, const std::string& text, std::string& error,
                             FileCalls& calls = SystemFileCalls());

// The same for a text made piece by piece, so that no more of it need be held at once: `make`
// is called once with a function that appends a piece to the file. Should `make` throw, the
// temporary file is removed, `path` left as it was, and the exception passed on.
using TextPieces = std::function<void(const std::function<void(std::string_view)>& append)>;
bool WriteTextFileAtomically(const std::string& path, const TextPieces& make, std::string& error,
                             FileCalls& calls = SystemFileCalls());

}  // namespace finalehost
