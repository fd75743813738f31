// What the process holds, to tell whether loading and unloading a library again and again makes
// it grow: heap bytes in use, open handles (file descriptors), and mappings of files. A figure
// the platform cannot tell is -1.
#pragma once

#include <cstdint>

namespace finalehost::validate {

struct ResourceUsage {
  int64_t heapBytes = -1;
  int64_t handles = -1;
  int64_t mappings = -1;  // of files, libraries among them
};

ResourceUsage CurrentResourceUsage();

}  // namespace finalehost::validate
