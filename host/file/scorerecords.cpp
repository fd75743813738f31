/*
 * Turns tuplets, entries with their notes, the selection and the window into JSON fields and back,
 * by tables whose rows tie a field name to a place in the record's bytes. Where a value spans two
 * words, depends on another field or may be left out, the row can point to a pair of write and
 * read functions instead. The tuplet readers of this kind share words with other rows, so they add
 * bits and do not store whole words. The entry's rows depend on their order: the notes are read
 * before the spare slots, whose start follows from the number of notes.
 */
#include "host/file/scorerecords.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "boundary/littleendian.h"

namespace finalehost {

namespace {

using Json = ScoreJson;

// ---- Tuplets -------------------------------------------------------------------------------

constexpr size_t kStyleFlags = offsetof(EDTTuplet2005, styleFlags);
constexpr size_t kOptionFlags = offsetof(EDTTuplet2005, optionFlags);

using littleendian::ReadU16;
// Adds bits to a word and keeps those already there, because shape, appearance and the single
// flags all share the style word. It cannot clear a bit, so a field comes out exact only if its
// bits were zero before.
void SetBits16(uint8_t* record, size_t offset, uint16_t bits) {
  littleendian::WriteU16(record, offset, static_cast<uint16_t>(ReadU16(record, offset) | bits));
}

// The style settings with bit patterns of their own are written as the number of their
// pattern. Shape 3 is both shape bits (read as none), appearance 3 the option word's bit alone
// (read as plain), so that every record reads back exactly.
constexpr uint16_t kShapes[] = {0, tupletbits::kShapeFirst, tupletbits::kShapeSecond,
                                tupletbits::kShapeMask};

// One appearance is spread over two words of the record. The defaulted comparison lets std::find
// match both halves at once.
struct AppearanceBits {
  uint16_t style;   // of the style word
  uint16_t option;  // of the option word
  bool operator==(const AppearanceBits&) const = default;
};
// The index of a row is the number in the file, so moving a row would change the meaning of files
// already written. Number 2, for example, sets the first bit in the style word and the second in
// the option word, and those two bits together are found again at row 2.
constexpr AppearanceBits kAppearances[] = {
    {0, 0},
    {tupletbits::kAppearanceFirstBit, 0},
    {tupletbits::kAppearanceFirstBit, tupletbits::kAppearanceSecondBit},
    {0, tupletbits::kAppearanceSecondBit},
};

void WriteShape(const uint8_t* tuplet, const char* name, JsonWriter& out) {
  const uint16_t shape = ReadU16(tuplet, kStyleFlags) & tupletbits::kShapeMask;
  out.Key(name);
  // The number is the distance from the start of the table. A pattern missing from the table would
  // give 4, which ReadShape refuses.
  out.Integer(std::find(std::begin(kShapes), std::end(kShapes), shape) - std::begin(kShapes));
}
void ReadShape(const Json& value, const std::string& where, const Json&, const std::string&,
               uint8_t* tuplet) {
  // The range check comes before the value is used as an index, so 4 or -1 ends in an error and
  // never reaches kShapes.
  const auto shape = JsonInteger(value, where, 0, static_cast<int64_t>(std::size(kShapes)) - 1);
  SetBits16(tuplet, kStyleFlags, kShapes[shape]);
}

void WriteAppearance(const uint8_t* tuplet, const char* name, JsonWriter& out) {
  const AppearanceBits bits{
      static_cast<uint16_t>(ReadU16(tuplet, kStyleFlags) & tupletbits::kAppearanceFirstBit),
      static_cast<uint16_t>(ReadU16(tuplet, kOptionFlags) & tupletbits::kAppearanceSecondBit)};
  out.Key(name);
  out.Integer(std::find(std::begin(kAppearances), std::end(kAppearances), bits) -
              std::begin(kAppearances));
}
void ReadAppearance(const Json& value, const std::string& where, const Json&, const std::string&,
                    uint8_t* tuplet) {
  const auto appearance =
      JsonInteger(value, where, 0, static_cast<int64_t>(std::size(kAppearances)) - 1);
  // Both halves are set even where one is zero: adding zero bits changes nothing, so no number
  // needs a case of its own.
  SetBits16(tuplet, kStyleFlags, kAppearances[appearance].style);
  SetBits16(tuplet, kOptionFlags, kAppearances[appearance].option);
}

// The single style flags that are set, by bit number.
constexpr int kStyleWordBits = 16;
void WriteStyleBits(const uint8_t* tuplet, const char* name, JsonWriter& out) {
  const uint16_t style = ReadU16(tuplet, kStyleFlags);
  out.Key(name);
  out.BeginArray();
  for (int bit = 0; bit < kStyleWordBits; ++bit) {
    const auto flag = static_cast<uint16_t>(1u << bit);
    // Style bits outside kSingleStyleFlags are passed over here, since they are not flags of their
    // own. With no flag set the list is written empty, not left out.
    if ((tupletbits::kSingleStyleFlags & flag) != 0 && (style & flag) != 0) out.Integer(bit);
  }
  out.EndArray();
}
void ReadStyleBits(const Json& value, const std::string& where, const Json&, const std::string&,
                   uint8_t* tuplet) {
  const Json& bits = JsonList(value, where);
  for (size_t i = 0; i < bits.Size(); ++i) {
    // The limit of 15 keeps the shifted flag within 16 bits: an element 5 gives the mask 0x0020.
    // The order of the list does not matter, and a bit listed twice is set once.
    const auto bit = JsonInteger(bits[i], JsonAt(where, i), 0, kStyleWordBits - 1);
    const auto flag = static_cast<uint16_t>(1u << bit);
    // A bit of another field, such as the shape, is refused here. Otherwise the list could quietly
    // change a value that a different field gives.
    if ((tupletbits::kSingleStyleFlags & flag) == 0) {
      throw ScoreFormatError(JsonAt(where, i),
                             "bit " + std::to_string(bit) + " is not a single flag");
    }
    SetBits16(tuplet, kStyleFlags, flag);
  }
}

// The option bits that belong to the host, as they are.
void WriteOtherOptions(const uint8_t* tuplet, const char* name, JsonWriter& out) {
  const uint16_t other = ReadU16(tuplet, kOptionFlags) & tupletbits::kUnnamedOptionBits;
  // Zero is left out, which is why the field's row is Optional.
  if (other == 0) return;
  out.Key(name);
  out.String(HexWordText(other, 4));
}
void ReadOtherOptions(const Json& value, const std::string& where, const Json&, const std::string&,
                      uint8_t* tuplet) {
  const auto other = static_cast<uint16_t>(JsonInteger(value, where, 0, UINT16_MAX));
  // The appearance and the four switches have fields of their own in this word, so their bits may
  // not come in here too. The mask starts at bit 5: 0x0020 passes this test and 0x0010 is refused.
  if ((other & ~tupletbits::kUnnamedOptionBits) != 0) {
    throw ScoreFormatError(where, "bits 0 to 4 are named fields");
  }
  SetBits16(tuplet, kOptionFlags, other);
}
static_assert(std::countr_zero(tupletbits::kUnnamedOptionBits) == 5, "the error names bits 0 to 4");

// The field tables hold the addresses of these pairs, so they need to be objects that last as long
// as the tables do.
constexpr FieldCodec kShape{WriteShape, ReadShape};
constexpr FieldCodec kAppearance{WriteAppearance, ReadAppearance};
constexpr FieldCodec kStyleBits{WriteStyleBits, ReadStyleBits};
constexpr FieldCodec kOtherOptions{WriteOtherOptions, ReadOtherOptions};

constexpr ListedWord kTupletPosition[] = {
    {offsetof(EDTTuplet2005, position1), FieldKind::S16},
    {offsetof(EDTTuplet2005, position2), FieldKind::S16},
};
// The order of the rows is the order of the numbers in the list. The kinds differ on purpose of
// the row: the bits 0xFFFF stand for 65535 in setting3 but for -1 in setting4.
constexpr ListedWord kTupletSettings[] = {
    {offsetof(EDTTuplet2005, setting1), FieldKind::S16},
    {offsetof(EDTTuplet2005, setting2), FieldKind::S16},
    {offsetof(EDTTuplet2005, setting3), FieldKind::U16},
    {offsetof(EDTTuplet2005, setting4), FieldKind::S16},
    {offsetof(EDTTuplet2005, setting5), FieldKind::U16},
    {offsetof(EDTTuplet2005, setting6), FieldKind::S16},
    {offsetof(EDTTuplet2005, setting7), FieldKind::S16},
};
constexpr ByteSpan kTupletReserved[] = {
    {offsetof(EDTTuplet2005, reserved), sizeof(EDTTuplet2005::reserved)},
};

// A switch of the option word.
constexpr RecordField OptionSwitch(const char* name, uint16_t mask) {
  return {.name = name, .kind = FieldKind::Bit, .offset = kOptionFlags, .mask = mask};
}

// Several rows work on the same two words, each with its own bits. A new row on either word must
// take bits that no other row covers, or the two fields would overwrite or double each other.
constexpr RecordField kTuplet[] = {
    {.name = "placement",
     .kind = FieldKind::Bits,
     .offset = kStyleFlags,
     .mask = tupletbits::kPlacementMask},
    {.name = "numberStyle",
     .kind = FieldKind::Bits,
     .offset = kStyleFlags,
     .mask = tupletbits::kNumberStyleMask},
    {.name = "shapeStyle", .kind = FieldKind::Custom, .codec = &kShape},
    {.name = "appearance", .kind = FieldKind::Custom, .codec = &kAppearance},
    OptionSwitch("alwaysFlat", tupletbits::kAlwaysFlat),
    OptionSwitch("bracketFullDuration", tupletbits::kBracketFullDuration),
    OptionSwitch("centerUsingDuration", tupletbits::kCenterUsingDuration),
    OptionSwitch("avoidStaff", tupletbits::kAvoidStaff),
    {.name = "styleBits", .kind = FieldKind::Custom, .codec = &kStyleBits},
    {.name = "position",
     .kind = FieldKind::Words,
     .words = kTupletPosition,
     .countError = "expected two words"},
    {.name = "settings",
     .kind = FieldKind::Words,
     .words = kTupletSettings,
     .countError = "expected seven settings"},
    {.name = "otherOptionFlags",
     .kind = FieldKind::Custom,
     .presence = Presence::Optional,
     .codec = &kOtherOptions},
    {.name = "reserved",
     .kind = FieldKind::Reserved,
     .presence = Presence::Optional,
     .spans = kTupletReserved},
};

// ---- Entries and notes ---------------------------------------------------------------------

constexpr RecordField kNote[] = {
    {"displacement", FieldKind::S16, offsetof(EXNOTE, displacement)},
    {"raiseLower", FieldKind::S16, offsetof(EXNOTE, raiseLower)},
    {"id", FieldKind::S16, offsetof(EXNOTE, noteID)},
    {"flags", FieldKind::Flags32, offsetof(EXNOTE, noteFlags)},
};
constexpr RecordTable kNoteFields{"a note", kNote};

constexpr size_t kNoteCount = offsetof(EXENTRY, noteCount);
// These names are used in the entry's table and again to look up one field while another is read,
// so both uses must stay the same.
constexpr const char* kNoteCountName = "noteCount";
constexpr const char* kNotesName = "notes";

// The slot is not checked. A slot equal to kEntryNoteSlots gives the end of the note array, which
// WriteSpareNotes uses with a size of zero.
const uint8_t* NoteSlot(const uint8_t* entry, size_t slot) {
  return entry + offsetof(EXENTRY, notes) + slot * sizeof(EXNOTE);
}
uint8_t* NoteSlot(uint8_t* entry, size_t slot) {
  return entry + offsetof(EXENTRY, notes) + slot * sizeof(EXNOTE);
}

int16_t NoteCount(const uint8_t* entry) {
  // The word is taken as signed, so 0xFFFF counts as -1 and not as 65535.
  return static_cast<int16_t>(LoadWord(entry, kNoteCount, 2));
}
// The note slots that hold the entry's notes: the count, where it is one the host hands out.
size_t NotesUsed(const uint8_t* entry) {
  // A count of 5 stays 5, -1 becomes 0 and 20 becomes 12, so loops over the notes stay inside the
  // record whatever the count says.
  return static_cast<size_t>(std::clamp<int>(NoteCount(entry), 0, kEntryNoteSlots));
}

// Given only for a count outside the slots (a damaged record kept as it is). Read with the
// notes, which it must fit.
void WriteNoteCount(const uint8_t* entry, const char* name, JsonWriter& out) {
  // A negative count turns into a huge size_t here and so never equals the clamped 0, which means
  // that it is written.
  if (NotesUsed(entry) == static_cast<size_t>(NoteCount(entry))) return;
  out.Key(name);
  out.Integer(NoteCount(entry));
}
// Does nothing by itself: the row gives the field its place in the table, and ReadNotes fetches
// the value from the entry's JSON.
void ReadNoteCountLater(const Json&, const std::string&, const Json&, const std::string&,
                        uint8_t*) {}

void WriteNotes(const uint8_t* entry, const char* name, JsonWriter& out) {
  out.Key(name);
  out.BeginArray();
  for (size_t i = 0; i < NotesUsed(entry); ++i) WriteRecord(out, kNoteFields, NoteSlot(entry, i));
  out.EndArray();
}
void ReadNotes(const Json& value, const std::string& where, const Json& entryJson,
               const std::string& path, uint8_t* entry) {
  const Json& notes = JsonList(value, where);
  // Checked before the loop, which would otherwise write past the last slot. The texts and the
  // comparison below spell out 12, so they must change together with kEntryNoteSlots.
  if (notes.Size() > static_cast<size_t>(kEntryNoteSlots)) {
    throw ScoreFormatError(where, "an entry holds at most 12 notes");
  }
  for (size_t i = 0; i < notes.Size(); ++i) {
    ReadRecord(notes[i], JsonAt(where, i), kNoteFields, NoteSlot(entry, i));
  }
  // Without a noteCount field the length of the list is the count.
  auto count = static_cast<int16_t>(notes.Size());
  if (const Json* given = JsonOptionalField(entryJson, kNoteCountName)) {
    const std::string countPath = JsonAt(path, kNoteCountName);
    count = static_cast<int16_t>(JsonInteger(*given, countPath, INT16_MIN, INT16_MAX));
    // A count within the slots is refused even when it matches the list, so that the count has one
    // source.
    if (count >= 0 && count <= kEntryNoteSlots) {
      throw ScoreFormatError(countPath, "given only when outside 0 to 12");
    }
    // A negative count goes only with an empty list, as WriteNotes gives for it. Five notes with a
    // count of 20 are refused, while twelve notes with 20 pass, since the writer clamps 20 to
    // twelve.
    if (notes.Size() != 0 && (count < 0 || notes.Size() != 12u)) {
      throw ScoreFormatError(where, "does not fit noteCount");
    }
  }
  StoreWord(entry, kNoteCount, 2, static_cast<uint16_t>(count));
}

// The note slots after the last note, as they are.
void WriteSpareNotes(const uint8_t* entry, const char* name, JsonWriter& out) {
  // With 5 notes used the spare part is the 7 slots from slot 5 on. A count of -1 makes all 12
  // slots spare, so their bytes are kept although the notes list is empty.
  const size_t used = NotesUsed(entry);
  const uint8_t* spare = NoteSlot(entry, used);
  const size_t size = sizeof(EXNOTE) * (kEntryNoteSlots - used);
  // With twelve notes the range is empty and the test is true, so the field is left out.
  if (std::all_of(spare, spare + size, [](uint8_t b) { return b == 0; })) return;
  out.Key(name);
  out.String(HexText(spare, size));
}
void ReadSpareNotes(const Json& value, const std::string& where, const Json& entryJson,
                    const std::string&, uint8_t* entry) {
  // The lookup is used without a null check, which holds because the notes row comes earlier in
  // kEntry and is not Optional. Moving it or making it Optional would break this.
  const size_t used = entryJson.Find(kNotesName)->Size();  // read before: a list of at most 12
  const auto bytes = JsonHexBytes(value, where, sizeof(EXNOTE) * (kEntryNoteSlots - used));
  // Twelve notes leave no slot: nothing to copy, and no bytes to copy from.
  if (!bytes.empty()) std::memcpy(NoteSlot(entry, used), bytes.data(), bytes.size());
}

constexpr FieldCodec kNoteCountCodec{WriteNoteCount, ReadNoteCountLater};
constexpr FieldCodec kNotesCodec{WriteNotes, ReadNotes};
constexpr FieldCodec kSpareNotesCodec{WriteSpareNotes, ReadSpareNotes};

constexpr ByteSpan kEntryReserved[] = {
    {offsetof(EXENTRY, reserved06), sizeof(EXENTRY::reserved06)},
    {offsetof(EXENTRY, reserved8C), sizeof(EXENTRY::reserved8C)},
};

// The noteCount, notes and spareNotes rows work together, and spareNotes must stay after notes.
// The tuplets row has no offset, as tuplets are records of their own and not bytes of the entry.
constexpr RecordField kEntry[] = {
    {"number", FieldKind::U32, offsetof(EXENTRY, entryNumber)},
    {"position", FieldKind::S32, offsetof(EXENTRY, position)},
    {"duration", FieldKind::S16, offsetof(EXENTRY, duration)},
    {"flags", FieldKind::Flags32, offsetof(EXENTRY, flags)},
    {"flags2", FieldKind::Flags16, offsetof(EXENTRY, flags2), Presence::Optional},
    {"clef", FieldKind::S16, offsetof(EXENTRY, clefIndex), Presence::Optional},
    {.name = kNoteCountName,
     .kind = FieldKind::Custom,
     .presence = Presence::Optional,
     .codec = &kNoteCountCodec},
    {.name = kNotesName, .kind = FieldKind::Custom, .codec = &kNotesCodec},
    {.name = "spareNotes",
     .kind = FieldKind::Custom,
     .presence = Presence::Optional,
     .codec = &kSpareNotesCodec},
    {.name = "reserved",
     .kind = FieldKind::Reserved,
     .presence = Presence::Optional,
     .spans = kEntryReserved},
    {"tuplets", FieldKind::Elsewhere},
};

// ---- The document's selection and window ---------------------------------------------------

constexpr RecordField kSelection[] = {
    {"startInstList", FieldKind::U16, offsetof(EREGION, startInstList)},
    {"startSlot", FieldKind::S16, offsetof(EREGION, startSlot)},
    {"startMeasure", FieldKind::S16, offsetof(EREGION, startMeasure)},
    {"startPos", FieldKind::S32, offsetof(EREGION, startPos)},
    {"endInstList", FieldKind::U16, offsetof(EREGION, endInstList)},
    {"endSlot", FieldKind::S16, offsetof(EREGION, endSlot)},
    {"endMeasure", FieldKind::S16, offsetof(EREGION, endMeasure)},
    {"endPos", FieldKind::PositionOrEnd, offsetof(EREGION, endPos)},
};

constexpr RecordField kWindow[] = {
    {"pageView", FieldKind::Switch, offsetof(WindowState, pageView)},
    {"zoomLevel", FieldKind::S16, offsetof(WindowState, zoomLevel)},
    {"currentPage", FieldKind::S16, offsetof(WindowState, currentPage)},
};
// The rows reach the window's members by offset and fixed width, so a member that changed its size
// would still compile but be read or written wrongly. This stops the build instead.
static_assert(sizeof(WindowState::pageView) == 1 && sizeof(WindowState::zoomLevel) == 2 &&
              sizeof(WindowState::currentPage) == 2);

}  // namespace

// A plain table without a record type, because tuplets are handled as stored bytes. Callers that
// write from the store compare the size with kTupletRecordSize first, as the table itself knows
// offsets but no length.
const RecordTable kTupletFields{"a tuplet", kTuplet};
const RecordCodec<EXENTRY> kEntryFields{{"an entry", kEntry}};
const RecordCodec<EREGION> kSelectionFields{{"a selection", kSelection}};
const RecordCodec<WindowState> kWindowFields{{"the window", kWindow}};

}  // namespace finalehost
