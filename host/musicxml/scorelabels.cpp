#include "host/musicxml/scorelabels.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "boundary/littleendian.h"
#include "boundary/tags.h"

namespace finalehost {

namespace {

// Fields of the 196-byte measure number region.
constexpr size_t kRegionStart = 132;
constexpr size_t kMeasureLimit = 134;  // last measure + 1
constexpr size_t kStartChar = 136;
constexpr size_t kBase = 138;
constexpr size_t kNumberBefore = 140;  // number of the first measure - 1
constexpr size_t kPrefix = 142;
constexpr size_t kSuffix = 166;
constexpr size_t kNumberingFlags = 190;
constexpr uint8_t kDoubleUp = 0x20;
constexpr uint8_t kCountFromOne = 0x80;
constexpr size_t kAffixBytes = kMeasureNumberAffixLength + 1;

// Fields of the staff record and of the text block.
constexpr size_t kFullNameTextBlock = 30;
constexpr size_t kTextBlockRawText = 0;
constexpr size_t kTextBlockHundred = 8;
constexpr size_t kTextBlockFlags = 14;
constexpr uint16_t kNewTextBlockFlags = 0x1A08;

std::string Affix(const RecordBytes& bytes, size_t offset) {
  const char* begin = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(begin, strnlen(begin, kAffixBytes));
}

// One run of measures printed by one region: `number` is the printed number of its first
// measure; a region of one character (`startChar` without digits) has `digits` false.
struct Run {
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;
  std::string prefix;
  std::string suffix;
  bool digits = true;
  int32_t number = 0;
  uint8_t character = 0;
};

// A printed number as a prefix, a decimal number and a suffix; nothing when it has no digits,
// writes them with a leading zero (a region would drop it) or does not fit.
std::optional<Run> DecimalRun(const std::string& printed) {
  const size_t first = printed.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  size_t end = printed.find_first_not_of("0123456789", first);
  if (end == std::string::npos) end = printed.size();
  const std::string digits = printed.substr(first, end - first);
  if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  const int32_t number = std::stoi(digits);
  // The region stores the number before its first one in a signed 16-bit word.
  if (number > INT16_MAX) return std::nullopt;
  Run run;
  run.prefix = printed.substr(0, first);
  run.suffix = printed.substr(end);
  if (run.prefix.size() > kMeasureNumberAffixLength ||
      run.suffix.size() > kMeasureNumberAffixLength) {
    return std::nullopt;
  }
  run.number = number;
  return run;
}

// Any other number: all but its last character as the prefix, and a region whose one digit is
// the last character.
std::optional<Run> CharacterRun(const std::string& printed) {
  if (printed.empty() || printed.size() > kMeasureNumberAffixLength + 1) return std::nullopt;
  Run run;
  run.digits = false;
  run.prefix = printed.substr(0, printed.size() - 1);
  run.character = static_cast<uint8_t>(printed.back());
  return run;
}

RecordBytes RegionRecord(const Run& run) {
  RecordBytes bytes(kMeasureNumberRegionSize, 0);
  littleendian::WriteU16(bytes, kRegionStart, static_cast<uint16_t>(run.firstMeasure));
  littleendian::WriteU16(bytes, kMeasureLimit, static_cast<uint16_t>(run.lastMeasure + 1));
  littleendian::WriteU16(bytes, kStartChar, run.digits ? '0' : run.character);
  littleendian::WriteU16(bytes, kBase, 10);
  if (run.digits) {
    // Counting from one, the first measure's digits are its number itself.
    littleendian::WriteU16(bytes, kNumberBefore, static_cast<uint16_t>(run.number - 1));
    bytes[kNumberingFlags] = kCountFromOne;
  } else {
    // Start number 1, not counting from one: the digit 0, which is the character itself.
    littleendian::WriteU16(bytes, kNumberBefore, 0);
  }
  std::memcpy(bytes.data() + kPrefix, run.prefix.data(), run.prefix.size());
  std::memcpy(bytes.data() + kSuffix, run.suffix.data(), run.suffix.size());
  return bytes;
}

// The digits a region writes for measure `measure`, as the host's numbering writes them.
std::string RegionDigits(const RecordBytes& bytes, int16_t measure) {
  const int16_t start = static_cast<int16_t>(littleendian::ReadU16(bytes, kRegionStart));
  const int32_t startNumber = static_cast<int16_t>(littleendian::ReadU16(bytes, kNumberBefore) + 1);
  const int32_t startChar = static_cast<int16_t>(littleendian::ReadU16(bytes, kStartChar));
  const int32_t base = static_cast<int16_t>(littleendian::ReadU16(bytes, kBase));
  const uint8_t flags = bytes[kNumberingFlags];
  const int32_t value = measure - start + startNumber;
  int32_t digits = (flags & kCountFromOne) != 0 ? value : value - 1;
  // A base below 2 or a negative number writes nothing the numbering accepts: the measure
  // number in decimal then stands in for it.
  if (base < 2 || digits < 0) return std::to_string(measure);
  std::string text;
  if ((flags & kDoubleUp) != 0) {
    text.assign(static_cast<size_t>(digits / base + 1),
                static_cast<char>(startChar + digits % base));
    return text;
  }
  do {
    text.insert(text.begin(), static_cast<char>(startChar + digits % base));
    digits /= base;
  } while (digits > 0);
  return text;
}

}  // namespace

std::vector<int16_t> StorePrintedMeasureNumbers(Document& document,
                                                const std::vector<std::string>& printed) {
  std::vector<RecordKey> old;
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes&) {
    if (tag == tags::kMeasureNumberRegion) old.push_back(key);
  });
  for (auto it = old.rbegin(); it != old.rend(); ++it)
    document.records.Delete(tags::kMeasureNumberRegion, *it);

  std::vector<int16_t> unprintable;
  std::vector<Run> runs;
  for (size_t i = 0; i < printed.size() && i < static_cast<size_t>(INT16_MAX); ++i) {
    const auto measure = static_cast<int16_t>(i + 1);
    std::optional<Run> run = DecimalRun(printed[i]);
    if (run && !runs.empty()) {
      Run& last = runs.back();
      if (last.digits && last.lastMeasure == measure - 1 && last.prefix == run->prefix &&
          last.suffix == run->suffix &&
          last.number + (last.lastMeasure - last.firstMeasure) + 1 == run->number) {
        last.lastMeasure = measure;
        continue;
      }
    }
    if (!run) run = CharacterRun(printed[i]);
    if (!run) {
      unprintable.push_back(measure);
      continue;
    }
    run->firstMeasure = run->lastMeasure = measure;
    runs.push_back(*run);
  }
  uint16_t item = 1;
  for (const Run& run : runs)
    document.records.Put(tags::kMeasureNumberRegion, ItemKey(item++), RegionRecord(run));
  return unprintable;
}

std::vector<std::string> PrintedMeasureNumbers(const Document& document) {
  const int16_t count = document.score.MeasureCount();
  std::vector<std::string> printed(static_cast<size_t>(count));
  std::vector<bool> numbered(static_cast<size_t>(count), false);
  document.records.ForEach([&](uint32_t tag, const RecordKey&, const RecordBytes& bytes) {
    if (tag != tags::kMeasureNumberRegion || bytes.size() != kMeasureNumberRegionSize) return;
    const int16_t first =
        std::max<int16_t>(1, static_cast<int16_t>(littleendian::ReadU16(bytes, kRegionStart)));
    const int16_t last = std::min<int16_t>(
        count, static_cast<int16_t>(littleendian::ReadU16(bytes, kMeasureLimit) - 1));
    const std::string prefix = Affix(bytes, kPrefix);
    const std::string suffix = Affix(bytes, kSuffix);
    for (int16_t measure = first; measure <= last && measure > 0; ++measure) {
      const auto index = static_cast<size_t>(measure - 1);
      if (numbered[index]) continue;
      numbered[index] = true;
      printed[index] = prefix + RegionDigits(bytes, measure) + suffix;
    }
  });
  for (size_t i = 0; i < printed.size(); ++i) {
    if (!numbered[i]) printed[i] = std::to_string(i + 1);
  }
  return printed;
}

std::vector<int16_t> MeasuresPrintedAs(const Document& document, std::string_view number) {
  const std::vector<std::string> printed = PrintedMeasureNumbers(document);
  std::vector<int16_t> measures;
  for (size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] == number) measures.push_back(static_cast<int16_t>(i + 1));
  }
  return measures;
}

void StoreStaffName(Document& document, int16_t staff, const std::string& name) {
  RecordKey rawKey = ItemKey(0xFFFF);
  RecordBytes raw(name.begin(), name.end());
  raw.push_back(0);
  document.records.Create(tags::kRawText, rawKey, std::move(raw));
  RecordBytes block(kTextBlockSize, 0);
  littleendian::WriteU16(block, kTextBlockRawText, recordkey::Word(rawKey, 0));
  littleendian::WriteU16(block, kTextBlockHundred, 100);
  littleendian::WriteU16(block, kTextBlockFlags, kNewTextBlockFlags);
  RecordKey blockKey = ItemKey(0xFFFF);
  document.records.Create(tags::kTextBlock, blockKey, std::move(block));
  const RecordKey staffKey = ItemKey(static_cast<uint16_t>(staff));
  RecordBytes record(kStaffRecordSize, 0);
  if (const RecordBytes* existing = document.records.Find(tags::kStaff, staffKey);
      existing != nullptr && existing->size() == kStaffRecordSize) {
    record = *existing;
  }
  littleendian::WriteU16(record, kFullNameTextBlock, recordkey::Word(blockKey, 0));
  document.records.Put(tags::kStaff, staffKey, std::move(record));
}

std::string StaffName(const Document& document, int16_t staff) {
  const RecordBytes* record =
      document.records.Find(tags::kStaff, ItemKey(static_cast<uint16_t>(staff)));
  if (record == nullptr || record->size() < kFullNameTextBlock + 2) return {};
  const RecordBytes* block = document.records.Find(
      tags::kTextBlock, ItemKey(littleendian::ReadU16(*record, kFullNameTextBlock)));
  if (block == nullptr || block->size() < kTextBlockRawText + 2) return {};
  const RecordBytes* raw = document.records.Find(
      tags::kRawText, ItemKey(littleendian::ReadU16(*block, kTextBlockRawText)));
  if (raw == nullptr) return {};
  const auto end = std::find(raw->begin(), raw->end(), 0);
  return std::string(raw->begin(), end);
}

}  // namespace finalehost
