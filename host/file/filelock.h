// An exclusive lock on a file for as long as the object holds it, so that two commands that
// write one document take turns: the second waits until the first has written, then reads what
// it wrote. It is the system's lock on the file itself, flock(2), which any other program can
// take too; under Windows, where a file held open cannot be renamed over, a mutex named by the
// file's full path. Either ends with the process that holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace finalehost {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Unlock(); }

  // Locks the file at `path` (the file a link points to), waiting while another process holds
  // it; `waiting` is called once before a wait. A file replaced while this waited (renamed
  // over, as every write of the host does) is locked anew. Nothing is locked, and the answer
  // is true, when there is no file at `path`. False, with the reason in `error` naming the
  // path, when the file cannot be opened or locked.
  bool Lock(const std::string& path, const std::function<void()>& waiting, std::string& error);
  void Unlock();
  bool Held() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;  // the open file: a descriptor, or a HANDLE under Windows
};

}  // namespace finalehost
