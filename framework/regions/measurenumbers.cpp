#include "framework/regions/measurenumbers.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/data/recordbytes.h"
#include "framework/data/string.h"
#include "hostcall/versions.h"

using recordbytes::ReadS16;
using recordbytes::ReadU16;
using recordbytes::WriteS16;
using recordbytes::WriteU16;

namespace {

constexpr uint32_t kFirstHostOfNewLayout = 0x0F000000;
constexpr int kTextSize = 24;
constexpr uint8_t kDoubleUp = 0x20;
constexpr uint8_t kCountFromOne = 0x80;

bool RunsNewLayout() { return RunningFinaleVersion >= kFirstHostOfNewLayout; }

}  // namespace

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
  static constexpr Layout kNew{kLayoutSize, 0x0F000200, 132, 134, 136, 138, 140, 142, 166, 190};
  static constexpr Layout kOld{kOldLayoutSize, 0x0A000000, 6, 8, 12, 14, 16, 22, 46, 82};
  return RunsNewLayout() ? kNew : kOld;
}

uint8_t* FCMeasureNumberRegion::RunningBuffer() { return RunsNewLayout() ? record_ : oldRecord_; }

const uint8_t* FCMeasureNumberRegion::RunningBuffer() const {
  return RunsNewLayout() ? record_ : oldRecord_;
}

uint32_t FCMeasureNumberRegion::EnigmaVersion() { return RunningLayout().version; }

int32_t FCMeasureNumberRegion::DataSizeLoad() { return RunningLayout().size; }

void FCMeasureNumberRegion::CloneMemoryFrom(__FCBaseData* source) {
  auto* region = static_cast<FCMeasureNumberRegion*>(source);
  const int32_t size = DataSizeLoad();
  std::memcpy(RunningBuffer(), region->RunningBuffer(), static_cast<size_t>(size));
  dataBlock_ = RunningBuffer();
  dataSize_ = size;
}

// A block handed out for one layout must not take a load of the other, larger one when the
// running version has changed in between.
bool FCMeasureNumberRegion::Load(uint16_t item) {
  dataBlock_ = RunningBuffer();
  return __FCNoInciOther::Load(item);
}

bool FCMeasureNumberRegion::LoadNext() {
  dataBlock_ = RunningBuffer();
  return __FCNoInciOther::LoadNext();
}

int16_t FCMeasureNumberRegion::GetStartMeasure() const {
  return ReadS16(RunningBuffer(), RunningLayout().regionStart);
}

void FCMeasureNumberRegion::SetStartMeasure(int16_t measure) {
  WriteS16(RunningBuffer(), RunningLayout().regionStart, measure);
}

int16_t FCMeasureNumberRegion::GetEndMeasure() const {
  return static_cast<int16_t>(ReadU16(RunningBuffer(), RunningLayout().measureLimit) - 1);
}

void FCMeasureNumberRegion::SetEndMeasure(int16_t measure) {
  WriteU16(RunningBuffer(), RunningLayout().measureLimit, static_cast<uint16_t>(measure + 1));
}

int16_t FCMeasureNumberRegion::GetStartNumber() const {
  return static_cast<int16_t>(ReadU16(RunningBuffer(), RunningLayout().numberBefore) + 1);
}

void FCMeasureNumberRegion::SetStartNumber(int16_t number) {
  WriteU16(RunningBuffer(), RunningLayout().numberBefore, static_cast<uint16_t>(number - 1));
}

int16_t FCMeasureNumberRegion::GetStartChar() const {
  return ReadS16(RunningBuffer(), RunningLayout().startChar);
}

int16_t FCMeasureNumberRegion::GetBase() const {
  return ReadS16(RunningBuffer(), RunningLayout().base);
}

bool FCMeasureNumberRegion::GetDoubleUp() const {
  return (RunningBuffer()[RunningLayout().numberingFlags] & kDoubleUp) != 0;
}

bool FCMeasureNumberRegion::GetCountFromOne() const {
  return (RunningBuffer()[RunningLayout().numberingFlags] & kCountFromOne) != 0;
}

void FCMeasureNumberRegion::ReadText(int offset, FCString* out) const {
  // The field need not be terminated: it is never read past its 24 bytes.
  const auto* text = reinterpret_cast<const char*>(RunningBuffer() + offset);
  out->SetCString(std::string(text, strnlen(text, kTextSize)).c_str());
}

void FCMeasureNumberRegion::GetPrefix(FCString* out) const { ReadText(RunningLayout().prefix, out); }

void FCMeasureNumberRegion::GetSuffix(FCString* out) const { ReadText(RunningLayout().suffix, out); }

bool FCMeasureNumberRegion::ContainsMeasure(int16_t measure) const {
  return GetStartMeasure() <= measure && measure <= GetEndMeasure();
}

bool FCMeasureNumberRegion::GetDisplayedNumber(int16_t measure, FCString* out) const {
  if (!ContainsMeasure(measure)) return false;
  out->SetCString("");
  const int value = measure - GetStartMeasure() + GetStartNumber();
  int digits = GetCountFromOne() ? value : value - 1;
  const int base = GetBase();
  const int startChar = GetStartChar();
  if (GetDoubleUp() && base >= 1) {
    const int rounds = digits / base;
    const auto digit = static_cast<int16_t>(startChar + digits % base);
    for (int i = 0; i <= rounds; ++i) out->Append(digit);
  } else if (!GetDoubleUp() && base >= 2) {
    // Least significant digit first, written out the other way round.
    std::vector<int16_t> reversed;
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
    if (region != nullptr && region->GetDisplayedNumber(static_cast<int16_t>(measure), out)) {
      return index;
    }
  }
  out->SetInteger(measure);
  return -1;
}
