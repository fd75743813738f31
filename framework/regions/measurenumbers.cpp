/*
 * Works straight on the bytes of a region's record: the accessors ask RunningLayout for an offset
 * that depends on the running host's version, so no field has a fixed place. A displayed number
 * comes from GetDisplayedNumber, which tests the range, counts on from the start number and writes
 * digits in the region's base. CreateDisplayedString puts prefix and suffix around that result,
 * and CalcMeasureNumber tries the regions in turn until one accepts the measure.
 */
#include "framework/regions/measurenumbers.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/data/string.h"
#include "hostcall/versions.h"

namespace {

constexpr uint32_t kFirstHostOfNewLayout = 0x0F000000;
constexpr int kTextSize = 24;
constexpr uint8_t kDoubleUp = 0x20;
constexpr uint8_t kCountFromOne = 0x80;

bool RunsNewLayout() { return RunningFinaleVersion >= kFirstHostOfNewLayout; }

}  // namespace

// Size and offsets are in bytes. Two fields hold a neighbour of the value their accessors answer:
// measureLimit is the first measure after the region, numberBefore is one less than the first
// measure's number.
struct FCMeasureNumberRegion::Layout {
  int32_t size;
  uint32_t version;
  int regionStart;
  int measureLimit;
  int startChar;
  int base;
  int numberBefore;
  int prefix;
  int suffix;
  int numberingFlags;
};

const FCMeasureNumberRegion::Layout& FCMeasureNumberRegion::RunningLayout() {
  static constexpr Layout kNew{kRecordSize, 0x0F000200, 132, 134, 136, 138, 140, 142, 166, 190};
  static constexpr Layout kOld{kOldLayoutSize, 0x0A000000, 6, 8, 12, 14, 16, 22, 46, 82};
  return RunsNewLayout() ? kNew : kOld;
}

uint32_t FCMeasureNumberRegion::EnigmaVersion() { return RunningLayout().version; }

int32_t FCMeasureNumberRegion::DataSizeLoad() { return RunningLayout().size; }

int16_t FCMeasureNumberRegion::GetStartMeasure() const {
  return ReadS16(RunningLayout().regionStart);
}

void FCMeasureNumberRegion::SetStartMeasure(int16_t measure) {
  WriteS16(RunningLayout().regionStart, measure);
}

int16_t FCMeasureNumberRegion::GetEndMeasure() const {
  // A stored 11 answers 10. The unsigned read lets the limit 32768, written for end measure 32767,
  // come back as 32767.
  return static_cast<int16_t>(ReadU16(RunningLayout().measureLimit) - 1);
}

void FCMeasureNumberRegion::SetEndMeasure(int16_t measure) {
  WriteU16(RunningLayout().measureLimit, static_cast<uint16_t>(measure + 1));
}

int16_t FCMeasureNumberRegion::GetStartNumber() const {
  // Start number 0 is stored as 0xFFFF; read unsigned, adding 1 makes 65536, which the cast brings
  // back to 0.
  return static_cast<int16_t>(ReadU16(RunningLayout().numberBefore) + 1);
}

void FCMeasureNumberRegion::SetStartNumber(int16_t number) {
  WriteU16(RunningLayout().numberBefore, static_cast<uint16_t>(number - 1));
}

int16_t FCMeasureNumberRegion::GetStartChar() const { return ReadS16(RunningLayout().startChar); }

int16_t FCMeasureNumberRegion::GetBase() const { return ReadS16(RunningLayout().base); }

bool FCMeasureNumberRegion::GetDoubleUp() const {
  return (ReadU8(RunningLayout().numberingFlags) & kDoubleUp) != 0;
}

bool FCMeasureNumberRegion::GetCountFromOne() const {
  return (ReadU8(RunningLayout().numberingFlags) & kCountFromOne) != 0;
}

void FCMeasureNumberRegion::ReadText(int offset, FCString* out) const {
  // The field need not be terminated: it is never read past its 24 bytes.
  char text[kTextSize];
  std::memcpy(text, record_ + offset, sizeof text);
  out->SetCString(std::string(text, strnlen(text, sizeof text)).c_str());
}

void FCMeasureNumberRegion::GetPrefix(FCString* out) const {
  ReadText(RunningLayout().prefix, out);
}

void FCMeasureNumberRegion::GetSuffix(FCString* out) const {
  ReadText(RunningLayout().suffix, out);
}

bool FCMeasureNumberRegion::ContainsMeasure(int16_t measure) const {
  return GetStartMeasure() <= measure && measure <= GetEndMeasure();
}

bool FCMeasureNumberRegion::GetDisplayedNumber(int16_t measure, FCString* out) const {
  if (!ContainsMeasure(measure)) return false;
  out->SetCString("");
  // In a region that starts at measure 5 with number 10, measure 7 gives 7 - 5 + 10 = 12.
  const int value = measure - GetStartMeasure() + GetStartNumber();
  int digits = GetCountFromOne() ? value : value - 1;
  const int base = GetBase();
  const int startChar = GetStartChar();
  if (GetDoubleUp() && base >= 1) {
    // With base 26, start character 'a' and digits 27 there is one full round and remainder 1, so
    // 'b' is written twice: bb.
    const int rounds = digits / base;
    const auto digit = static_cast<int16_t>(startChar + digits % base);
    for (int i = 0; i <= rounds; ++i) out->Append(digit);
  } else if (!GetDoubleUp() && base >= 2) {
    // Least significant digit first, written out the other way round.
    std::vector<int16_t> reversed;
    // The test comes last so that 0 still writes one digit. A base of at least 2 shrinks digits to
    // 0: in base 10, 12 is collected as 2, then 1.
    do {
      reversed.push_back(static_cast<int16_t>(startChar + digits % base));
      digits /= base;
    } while (digits > 0);
    for (auto digit = reversed.rbegin(); digit != reversed.rend(); ++digit) out->Append(*digit);
  } else {
    // A base that cannot number (it would divide by zero or never end) writes the value in
    // decimal.
    out->SetInteger(value);
  }
  return true;
}

FCString* FCMeasureNumberRegion::CreateDisplayedString(int16_t measure) const {
  FCString number;
  if (!GetDisplayedNumber(measure, &number)) return nullptr;
  auto* text = new FCString;
  GetPrefix(text);
  FCString suffix;
  GetSuffix(&suffix);
  text->Append(&number);
  text->Append(&suffix);
  return text;
}

int FCMeasureNumberRegions::CalcMeasureNumber(int measure, FCString* out) {
  for (int index = 0; index < GetCount(); ++index) {
    FCMeasureNumberRegion* region = GetItemAt(index);
    // A region that refuses the measure leaves out alone, so one string can be offered to all of
    // them. Where regions overlap, the lowest index wins.
    if (region != nullptr && region->GetDisplayedNumber(static_cast<int16_t>(measure), out)) {
      return index;
    }
  }
  out->SetInteger(measure);
  return -1;
}
