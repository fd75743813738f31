// The host records exchanged through the host entries, byte for byte as the host lays them
// out: little-endian, packed, 32-bit pointers. Fields the system never reads or writes are
// kept as reserved bytes so that they travel unchanged.
//
// The records are packed, so a field may sit at any address: read and write fields by name
// (the compiler then emits unaligned-safe accesses); never take a field's address as a typed
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A rectangle of the score: staves by slot in an instrument list, times measures, optionally
// starting and ending inside a measure. Both bounds are inclusive.
struct EREGION {
  uint16_t startInstList;
  int16_t startSlot;
  int16_t startMeasure;
  int32_t startPos;
  uint16_t endInstList;
  int16_t endSlot;
  int16_t endMeasure;
  int32_t endPos;  // kRegionEndOfMeasure: to the end of the measure
};

// The host's tuplet record, attached to a note entry by entry number and incidence.
struct EDTTuplet2005 {
  uint8_t reserved[8];
  uint16_t optionFlags;
  int16_t position1;
  int16_t position2;
  int16_t setting1;
  int16_t setting2;
  uint16_t styleFlags;
  uint16_t setting3;
  int16_t setting4;
  uint16_t setting5;
  int16_t setting6;
  int16_t setting7;
};

// One note of an entry.
struct EXNOTE {
  int16_t displacement;  // staff steps from the tonic of the key
  int16_t raiseLower;    // chromatic alteration against the key signature
  int16_t noteID;        // non-zero, unique within the entry
  uint32_t noteFlags;
};

// One note, chord or rest of a frame.
struct EXENTRY {
  uint32_t entryNumber;  // 0: inserted and not yet numbered by the host
  int16_t duration;      // 0: a null entry
  uint8_t reserved06[2];
  uint32_t flags;
  uint16_t flags2;
  int16_t noteCount;  // 0 to 12
  EXNOTE notes[12];
  int32_t position;  // from the start of the measure
  uint8_t reserved8C[4];
  int16_t clefIndex;
};

// A tuplet that starts in a frame.
struct EXTGFTUPLET {
  int16_t entryIndex;  // index in the frame's entries of the entry the tuplet starts on
  uint8_t reserved02[2];
  int16_t tupletNumber;  // incidence of the tuplet's record on that entry
  uint8_t reserved06[4];
  EDTTuplet2005 definition;
};

// A frame: the entries of one layer of one cell, owned by the host.
struct EXTGF2005a {
  uint16_t instrumentList;
  int16_t slot;
  uint8_t reserved04[2];
  int16_t measure;
  int16_t layer;  // from 0
  uint8_t reserved0A[4];
  EXENTRY* entries;
  int16_t entryCount;
  EXTGFTUPLET* tuplets;
  int16_t tupletCount;
};

// What copy, cut and paste hand to the host: the region, then two words the host reads as 1.
struct ClipRequest {
  EREGION region;
  uint32_t first;
  uint32_t second;
};

// The window information record the host fills: the fields the system reads. The host owns
// the layout around them; a reader gives it room to spare.
struct WindowInfo {
  uint8_t reserved[260];
  uint32_t documentWindow;
  uint8_t reserved264[4];
  uint16_t pageView;
  int16_t zoomLevel;
  int16_t currentPage;
};

#pragma pack(pop)

inline constexpr int32_t kRegionEndOfMeasure = 0x7FFFFFFF;
inline constexpr int kEntryNoteSlots = 12;

// The measure record (tags::kMeasure): 26 bytes, the key signature in the 16-bit word at byte 2.
inline constexpr size_t kMeasureRecordSize = 26;
inline constexpr size_t kMeasureKeyOffset = 2;

// Bits of EXENTRY::flags.
inline constexpr uint32_t kEntryStemUp = 0x00000001;
inline constexpr uint32_t kEntryStemGroup = 0x00000800;
inline constexpr uint32_t kEntrySpecialAlterations = 0x00001000;
inline constexpr uint32_t kEntryTuplet = 0x00080000;
inline constexpr uint32_t kEntryArticulation = 0x00200000;
inline constexpr uint32_t kEntryNoteDetail = 0x00400000;
inline constexpr uint32_t kEntryRestRecord = 0x01000000;
inline constexpr uint32_t kEntryNote = 0x40000000;
// Bit of EXENTRY::flags2 cleared when entries are copied.
inline constexpr uint16_t kEntryFlags2CopyCleared = 0x0020;

// Bits of EXNOTE::noteFlags.
inline constexpr uint32_t kNoteCreated = 0x80000000;
inline constexpr uint32_t kNoteTie = 0x40000000;
inline constexpr uint32_t kNoteAccidental = 0x01000000;
inline constexpr uint32_t kNoteIdCopyMask = 0x001F0000;

// The bits of EDTTuplet2005's two flag words, shared by the tuplet record and the Default Tuplet
// Definition, which has the same layout.
namespace tupletbits {
// styleFlags: number style (bits 0-3), placement (4-6), shape (12-13: one bit per shape, none
// or both read as shape 0), the appearance's first bit (15), and six single flags (7-11, 14)
// that travel as they are.
inline constexpr uint16_t kNumberStyleMask = 0x000F;
inline constexpr uint16_t kPlacementMask = 0x0070;
inline constexpr int kPlacementShift = 4;
inline constexpr uint16_t kSingleStyleFlags = 0x4F80;
inline constexpr uint16_t kShapeMask = 0x3000;
inline constexpr uint16_t kShapeFirst = 0x2000;   // shape 1
inline constexpr uint16_t kShapeSecond = 0x1000;  // shape 2
inline constexpr uint16_t kAppearanceFirstBit = 0x8000;
// The single style flags one by one; their meaning is the host's, so each is named by its bit.
inline constexpr uint16_t kStyleFlag7 = 0x0080;
inline constexpr uint16_t kStyleFlag8 = 0x0100;
inline constexpr uint16_t kStyleFlag9 = 0x0200;
inline constexpr uint16_t kStyleFlag10 = 0x0400;
inline constexpr uint16_t kStyleFlag11 = 0x0800;
inline constexpr uint16_t kStyleFlag14 = 0x4000;

// optionFlags: four switches (bits 0-3), the appearance's second bit (4); bits 5-15 belong to
// the host and are never touched.
inline constexpr uint16_t kAlwaysFlat = 0x0001;
inline constexpr uint16_t kBracketFullDuration = 0x0002;
inline constexpr uint16_t kCenterUsingDuration = 0x0004;
inline constexpr uint16_t kAvoidStaff = 0x0008;
inline constexpr uint16_t kOptionSwitches =
    kAlwaysFlat | kBracketFullDuration | kCenterUsingDuration | kAvoidStaff;
inline constexpr uint16_t kAppearanceSecondBit = 0x0010;
inline constexpr uint16_t kUnnamedOptionBits = 0xFFE0;

// Each style bit belongs to exactly one setting, each option bit to one name.
static_assert((kNumberStyleMask & kPlacementMask) == 0 && (kNumberStyleMask & kSingleStyleFlags) == 0);
static_assert((kPlacementMask & kSingleStyleFlags) == 0 && (kShapeMask & kSingleStyleFlags) == 0);
static_assert(((kNumberStyleMask | kPlacementMask | kSingleStyleFlags) & kShapeMask) == 0);
static_assert(((kNumberStyleMask | kPlacementMask | kSingleStyleFlags | kShapeMask) &
               kAppearanceFirstBit) == 0);
static_assert((kNumberStyleMask | kPlacementMask | kSingleStyleFlags | kShapeMask |
               kAppearanceFirstBit) == 0xFFFF);
static_assert((kShapeFirst | kShapeSecond) == kShapeMask && (kShapeFirst & kShapeSecond) == 0);
// The six flags, one bit each, make up the mask: no two name the same bit.
static_assert((kStyleFlag7 | kStyleFlag8 | kStyleFlag9 | kStyleFlag10 | kStyleFlag11 |
               kStyleFlag14) == kSingleStyleFlags);
static_assert((kAlwaysFlat & kBracketFullDuration) == 0 && (kCenterUsingDuration & kAvoidStaff) == 0);
static_assert(((kAlwaysFlat | kBracketFullDuration) & (kCenterUsingDuration | kAvoidStaff)) == 0);
static_assert((kOptionSwitches & kAppearanceSecondBit) == 0 &&
              ((kOptionSwitches | kAppearanceSecondBit) & kUnnamedOptionBits) == 0);
static_assert((kOptionSwitches | kAppearanceSecondBit | kUnnamedOptionBits) == 0xFFFF);
}  // namespace tupletbits

static_assert(sizeof(EREGION) == 20);
static_assert(offsetof(EREGION, startSlot) == 2 && offsetof(EREGION, startMeasure) == 4);
static_assert(offsetof(EREGION, startPos) == 6 && offsetof(EREGION, endInstList) == 10);
static_assert(offsetof(EREGION, endSlot) == 12 && offsetof(EREGION, endMeasure) == 14);
static_assert(offsetof(EREGION, endPos) == 16);

static_assert(sizeof(EDTTuplet2005) == 30);
static_assert(offsetof(EDTTuplet2005, optionFlags) == 8);
static_assert(offsetof(EDTTuplet2005, position1) == 10 && offsetof(EDTTuplet2005, position2) == 12);
static_assert(offsetof(EDTTuplet2005, setting1) == 14 && offsetof(EDTTuplet2005, setting2) == 16);
static_assert(offsetof(EDTTuplet2005, styleFlags) == 18);
static_assert(offsetof(EDTTuplet2005, setting3) == 20 && offsetof(EDTTuplet2005, setting4) == 22);
static_assert(offsetof(EDTTuplet2005, setting5) == 24 && offsetof(EDTTuplet2005, setting6) == 26);
static_assert(offsetof(EDTTuplet2005, setting7) == 28);

static_assert(sizeof(ClipRequest) == 28 && offsetof(ClipRequest, region) == 0);
static_assert(offsetof(ClipRequest, first) == 20 && offsetof(ClipRequest, second) == 24);

static_assert(sizeof(WindowInfo) == 274 && offsetof(WindowInfo, documentWindow) == 260);
static_assert(offsetof(WindowInfo, pageView) == 268 && offsetof(WindowInfo, zoomLevel) == 270);
static_assert(offsetof(WindowInfo, currentPage) == 272);

// The frame's two pointers are 32 bits wide, as the host lays them out: a 32-bit build only.
static_assert(sizeof(EXENTRY*) == 4 && sizeof(EXTGFTUPLET*) == 4);

static_assert(sizeof(EXNOTE) == 10 && offsetof(EXNOTE, displacement) == 0);
static_assert(offsetof(EXNOTE, raiseLower) == 2 && offsetof(EXNOTE, noteID) == 4);
static_assert(offsetof(EXNOTE, noteFlags) == 6);

static_assert(sizeof(EXENTRY) == 146 && offsetof(EXENTRY, entryNumber) == 0);
static_assert(sizeof(EXENTRY::notes) == kEntryNoteSlots * sizeof(EXNOTE));
static_assert(offsetof(EXENTRY, duration) == 0x04 && offsetof(EXENTRY, flags) == 0x08);
static_assert(offsetof(EXENTRY, flags2) == 0x0C && offsetof(EXENTRY, noteCount) == 0x0E);
static_assert(offsetof(EXENTRY, notes) == 0x10 && offsetof(EXENTRY, position) == 0x88);
static_assert(offsetof(EXENTRY, clefIndex) == 0x90);

static_assert(sizeof(EXTGFTUPLET) == 40 && offsetof(EXTGFTUPLET, entryIndex) == 0);
static_assert(offsetof(EXTGFTUPLET, tupletNumber) == 0x04);
static_assert(offsetof(EXTGFTUPLET, definition) == 0x0A);

static_assert(sizeof(EXTGF2005a) == 0x1A && offsetof(EXTGF2005a, instrumentList) == 0);
static_assert(offsetof(EXTGF2005a, slot) == 0x02 && offsetof(EXTGF2005a, measure) == 0x06);
static_assert(offsetof(EXTGF2005a, layer) == 0x08 && offsetof(EXTGF2005a, entries) == 0x0E);
static_assert(offsetof(EXTGF2005a, entryCount) == 0x12 && offsetof(EXTGF2005a, tuplets) == 0x14);
static_assert(offsetof(EXTGF2005a, tupletCount) == 0x18);
