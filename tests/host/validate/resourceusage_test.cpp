// The process's memory as the validator measures it: a block mapped outside the heap shows in the
// address space, filled it shows in the resident memory, and the resident peak starts afresh.
#include "host/validate/resourceusage.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

namespace {

using finalehost::validate::CurrentResourceUsage;
using finalehost::validate::ResetPeakResident;
using finalehost::validate::ResourceUsage;

constexpr int64_t kBlockBytes = int64_t{32} << 20;
// Pages come and go around the block (the test's own, the allocator's), and the system counts
// resident pages in batches.
constexpr int64_t kSlackBytes = int64_t{4} << 20;

TEST(ResourceUsage, SeesABlockMappedOutsideTheHeapAndTheResidentPeakStartsAfresh) {
  const ResourceUsage before = CurrentResourceUsage();
  ASSERT_GT(before.residentBytes, 0);
  ASSERT_GE(before.peakResidentBytes, before.residentBytes);
  ASSERT_GT(before.addressSpaceBytes, 0);
  ASSERT_GE(before.peakAddressSpaceBytes, before.addressSpaceBytes);

  void* block = mmap(nullptr, static_cast<size_t>(kBlockBytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  const ResourceUsage mapped = CurrentResourceUsage();
  EXPECT_GE(mapped.addressSpaceBytes - before.addressSpaceBytes, kBlockBytes);
  EXPECT_GE(mapped.peakAddressSpaceBytes, mapped.addressSpaceBytes);
  EXPECT_LT(mapped.residentBytes - before.residentBytes, kSlackBytes) << "nothing touched yet";

  std::memset(block, 0x5A, static_cast<size_t>(kBlockBytes));
  const ResourceUsage filled = CurrentResourceUsage();
  EXPECT_GE(filled.residentBytes - before.residentBytes, kBlockBytes - kSlackBytes);
  EXPECT_GE(filled.peakResidentBytes, filled.residentBytes);

  munmap(block, static_cast<size_t>(kBlockBytes));
  const ResourceUsage unmapped = CurrentResourceUsage();
  EXPECT_LT(unmapped.addressSpaceBytes, filled.addressSpaceBytes - kBlockBytes + kSlackBytes);
  EXPECT_GE(unmapped.peakAddressSpaceBytes, filled.addressSpaceBytes) << "the peak stays";
  EXPECT_GT(unmapped.peakResidentBytes, filled.residentBytes - kSlackBytes) << "until it is reset";

  ASSERT_TRUE(ResetPeakResident());
  const ResourceUsage reset = CurrentResourceUsage();
  EXPECT_LT(reset.peakResidentBytes, filled.residentBytes - kBlockBytes + kSlackBytes);
}

}  // namespace
