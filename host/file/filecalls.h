// The file-system calls an atomic write makes, behind one interface: the host makes them on the
// system (SystemFileCalls()), a test through one of its own that records them or steps in
// between them, so that what the writer asks of the system can be seen from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace finalehost {

class FileCalls {
 public:
  virtual ~FileCalls() = default;

  // open(2) (_open under Windows) with `flags` and `mode`: the descriptor, or -1 with the error
  // number in `failure`.
  virtual int Open(const std::string& name, int flags, int mode, int& failure) = 0;
  // The rest answer an empty text when done, else the system's reason.
  // Writes all `size` bytes (write(2), again after a short or interrupted write).
  virtual std::string Write(int descriptor, const char* data, size_t size) = 0;
  // fsync(2) (_commit): the file's data is on the disk.
  virtual std::string Sync(int descriptor) = 0;
  virtual std::string Close(int descriptor) = 0;
  // Renames `from` over `to`, replacing it in one step.
  virtual std::string Rename(const std::string& from, const std::string& to) = 0;
  virtual std::string Remove(const std::string& name) = 0;
  // Gives the open file `descriptor` the permissions (and, where the system allows, the owner)
  // of the file at `real`; nothing when there is none.
  virtual std::string KeepPermissionsOf(const std::string& real, int descriptor) = 0;
  // fsync(2) of the directory that holds `real`, so that its new entry is on the disk too.
  virtual void SyncDirectoryOf(const std::string& real) = 0;
};

// The calls made on the system.
FileCalls& SystemFileCalls();

// This process's id, and whether a process of that id is still running (one of another user's
// counts as running).
uint32_t CurrentProcessId();
bool ProcessIsRunning(uint32_t processId);

}  // namespace finalehost
