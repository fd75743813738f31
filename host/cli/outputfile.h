// The file a command writes: whether it may replace what is there, and the lock that keeps
// other programs' writes of it waiting while the command runs.
#pragma once

#include <string>

namespace finalehost {
class FileLock;
}  // namespace finalehost

namespace finalehost::cli {

// The one rule of every command that writes a file: it replaces an existing file only with
// --force (`force`). Standard output ("-"), a name that is not there yet, and `writtenBack` (the
// document a command writes back into in place, by any name that leads to it; empty for none)
// are never in the way, nor is a directory, left to the writer, which refuses it and says why.
// A link counts as there even when it points nowhere: writing would create its target. False
// with the error otherwise.
bool MayWrite(const std::string& target, bool force, const std::string& writtenBack,
              std::string& error);

// Locks the file a command is about to write (host/file/filelock.h) for as long as `lock`
// lives, saying on standard error when it waits for another program that holds it. Nothing is
// locked for standard output ("-") or a file that is not there yet.
bool LockForWriting(const std::string& target, FileLock& lock, std::string& error);

}  // namespace finalehost::cli
