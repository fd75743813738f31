#include "framework/entries/noteentries.h"

#include <algorithm>
#include <cstring>

#include "hostcall/finalepdk.h"

namespace {

// Flags of detail records and states that do not follow a copied entry: bits 6, 7, 10, 12,
// 14, 17, 19, 20, 21 and 22 (special alterations, tuplet, articulation, note detail among them).
constexpr uint32_t kCopiedFlagsKept = 0xFF85AB3F;

}  // namespace

void __FCNoteEntryCollection::_CopyEntries(EXTGF2005a* source, EXTGF2005a* destination) {
  // Emptying a frame into itself would lose its entries.
  if (source == nullptr || destination == nullptr || source == destination) return;
  FX_DeleteEXENTRY(destination, 0, destination->entryCount, FINALE_FRAMEWORK_VERSION);
  FX_InsertEXENTRY(destination, 0, source->entryCount, FINALE_FRAMEWORK_VERSION);
  // Only as many as the host made room for.
  const int count = std::min<int>(source->entryCount, destination->entryCount);
  for (int i = 0; i < count; ++i) {
    EXENTRY& copy = destination->entries[i];
    const uint32_t entryNumber = copy.entryNumber;
    std::memcpy(&copy, &source->entries[i], sizeof(EXENTRY));
    copy.entryNumber = entryNumber;
    copy.flags = copy.flags & kCopiedFlagsKept;
    copy.flags2 = static_cast<uint16_t>(copy.flags2 & ~kEntryFlags2CopyCleared);
  }
}
