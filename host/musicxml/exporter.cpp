// How a score document becomes a MusicXML score (score-partwise 4.0):
//
// Parts. Every staff of the global instrument list, in slot order, is one part (P1, P2, ...).
// Its name is the staff's full name (its staff record's text, scorelabels.h), else that of the
// document's linked part whose number is the staff's (the score, part 0, names no staff), else
// "Staff N" with N the staff number.
//
// Measures. Every measure of the document in every part, numbered as the document prints it
// (its measure number regions; the measure's own number where none prints one). The first
// measure says the divisions; a measure whose length or key differs from the one before says
// it again. A measure whose music ends before its length is filled with a <forward> to its
// end, so that a reader takes it as long as it is, not as a pickup.
// Length as a time signature: the simplest n/4, and when a quarter does not divide the length
// n/8, n/16, ... down to n/4096, which divides every length (3072 is 3/4, 1536 is 3/8, 1280 is
// 5/16). A measure of no length gets no time signature. Key: <fifths> from the low byte of the
// measure record's key value, <mode> minor for mode 1, major otherwise; a non-standard key
// (value 0x0200 and up) is not written.
//
// Divisions: a quarter is 1024 units; every duration, forward and backup is written in units
// divided by g, the greatest common divisor of 1024 and all of them, with 1024 / g divisions.
// Each is a whole number of units and divides exactly: the import reads back the same units.
//
// Layers. Layer n is voice n. The layers of a measure follow one another, each after a
// <backup> to the measure start. Each entry stands at its position: a <forward> (or a
// <backup>, for an entry that begins before the one before it ends) moves there first. An
// entry of duration 0 (a null entry) has no time of its own and is not written, nor are
// tuplets that start on it.
//
// Entries. A rest (note flag clear, or no notes) is a <rest/>. A note entry writes its notes in
// record order, the second and later with <chord/>. Pitch: <step>, <alter> and <octave> as the
// note's displacement and raiseLower spell under the measure's key (pitch.h; middle C in
// octave 4, as MusicXML counts it, whatever octave base the document's preferences give note
// names). Ties: a note with the tie bit gets <tie type="start"/> and <tied type="start"/>;
// the note of the same pitch in the layer's next entry (in this measure or a later one) gets
// the stops. <type> and <dot/> come from the written duration, when one with at most three
// dots matches it; otherwise no <type> is written.
//
// Durations. Entries store either written durations, with positions that follow the tuplets
// (the host's own way: a triplet eighth has duration 512 at positions 0, 341, 683), or
// durations as they sound (the MusicXML import's way: 341). The document shows which: at the
// first entry of each tuplet the gap to the next entry is nearer one or the other, and the
// majority decides, written durations when there is no evidence either way. <duration> is the
// sounding length; for written durations under a tuplet that is not a whole unit, the gap to
// the next entry when it is less than a unit away, else the nearest unit.
//
// Tuplets. Every tuplet record of an entry with the tuplet flag, by incidence. It plays the
// ratio the record holds (bytes 4-7, else 0-3, see tupletdisplay.h), else 3:2. The record does not
// say how far a tuplet reaches, nor its unit, so both are found from the durations: the tuplet
// covers the entries from its first on up to the first whose durations add up to `actual` times a
// note value (plain or dotted, within the rounding of each duration) no shorter than the first
// entry: three eighths for a triplet of eighths, an eighth and a quarter for 3:2 in eighths
// (starting with the quarter it is read in quarters), two eighths, a quintuplet and two
// eighths for 3:2 in quarters. With written durations the positions, which follow the tuplets,
// must not refute the end so found: the entry after it must not keep playing at the pace of
// the entries before it (3:2 in quarters over a quintuplet of sixteenths, two eighths and a
// quintuplet runs to the end; its first six entries make three eighths already, but the
// seventh still plays as a triplet eighth). Durations that never make one
// reach as far as `actual` times the first entry. A tuplet ends with the layer's measure at
// the latest. A later tuplet, or a higher incidence on the same entry, lies inside the earlier
// one, and an entry counts as it plays inside the tuplet being measured: with written
// durations the inner tuplets are measured first and scale what they cover, with sounding
// durations the outer ones are measured first and their ratio is taken out. Every
// note a tuplet covers gets <time-modification> with the product of the ratios of all the
// tuplets that cover it; the first note of the first and of the last entry gets the
// <tuplet type="start"/"stop"> notations, numbered so that nested ones pair up. The start has
// the display attributes of tupletdisplay.h, the position as relative-x and relative-y (in
// tenths, where it is not 0), and <tuplet-actual>/<tuplet-normal> with the ratio
// shown when the record holds one, or when the first note's time modification is not the
// tuplet's own ratio (nested tuplets: so that a reader does not take the product for it).
#include "host/document/tupletrecords.h"
#include "host/musicxml/exporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "host/musicxml/scorelabels.h"
#include "host/notation/notetypes.h"
#include "host/notation/pitch.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace finalehost {

namespace {

// What the import reads back: a <time-modification> of at most 65535 notes a side, and a
// note's <duration> of at most what an entry holds.
constexpr uint64_t kMostModificationNotes = UINT16_MAX;
constexpr int32_t kLongestEntry = INT16_MAX;

enum class StoredDurations : uint8_t { Written, Sounding };

// One tuplet of a layer of a measure and the entries it covers (indexes into the written
// entries).
struct LayerTuplet {
  size_t first = 0;
  size_t last = 0;
  TupletRatio ratio;  // as played
  EDTTuplet2005 record{};
  int number = 1;  // pairs the start and stop notations
  int16_t incidence = 0;
  // The first note's time modification is not the tuplet's own ratio (it is nested).
  bool ratioApart = false;
};

// One entry as it is written.
struct PlannedEntry {
  const EXENTRY* entry = nullptr;  // in the document
  int32_t position = 0;
  int32_t moveBefore = 0;   // a forward (above 0) or a backup (below 0), in units
  int32_t duration = 0;     // sounding, in units
  double written = 0;       // the written duration, in units
  double writtenSlack = 0;  // how far `written` may be from a note value by rounding
  uint64_t actual = 1;      // <time-modification>
  uint64_t normal = 1;
  bool covered = false;
  std::vector<size_t> starts;  // tuplets, outer first
  std::vector<size_t> stops;   // tuplets, inner first
};

struct PlannedLayer {
  int layer = 0;  // from 0
  std::vector<PlannedEntry> entries;
  std::vector<LayerTuplet> tuplets;
  int32_t end = 0;  // where the last entry ends
  // Why the layer cannot be written as MusicXML that reads back; empty when it can.
  std::string refusal;
};

std::vector<EDTTuplet2005> TupletsOf(const RecordStore& records, const EXENTRY& entry) {
  std::vector<EDTTuplet2005> tuplets;
  const uint32_t flags = entry.flags;
  if ((flags & kEntryTuplet) == 0) return tuplets;
  for (int32_t incidence = 0; incidence <= INT16_MAX; ++incidence) {
    const RecordBytes* bytes =
        records.Find(tags::kTuplet, EntryKey(entry.entryNumber, static_cast<int16_t>(incidence)));
    if (bytes == nullptr) break;
    tuplets.push_back(TupletFromBytes(*bytes));
  }
  return tuplets;
}

// The entries of a layer that are written: all but the null entries.
std::vector<const EXENTRY*> WrittenEntries(const std::vector<EXENTRY>& layer) {
  std::vector<const EXENTRY*> written;
  for (const EXENTRY& entry : layer) {
    if (entry.duration > 0) written.push_back(&entry);
  }
  return written;
}

StoredDurations FindStoredDurations(const Document& document) {
  size_t asWritten = 0;
  size_t asSounding = 0;
  for (const auto& [cell, music] : document.score.Cells()) {
    for (const auto& layer : music.layers) {
      const std::vector<const EXENTRY*> entries = WrittenEntries(layer);
      for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const std::vector<EDTTuplet2005> tuplets = TupletsOf(document.records, *entries[i]);
        if (tuplets.empty()) continue;
        const TupletRatio ratio = PlayedTupletRatio(tuplets.front());
        if (ratio.actual == ratio.normal) continue;
        const double duration = entries[i]->duration;
        const double gap = static_cast<double>(entries[i + 1]->position) - entries[i]->position;
        const double fromWritten = std::abs(gap - duration * ratio.normal / ratio.actual);
        const double fromSounding = std::abs(gap - duration);
        if (fromSounding < fromWritten) ++asSounding;
        if (fromWritten < fromSounding) ++asWritten;
      }
    }
  }
  return asSounding > asWritten ? StoredDurations::Sounding : StoredDurations::Written;
}

// Multiplies a time modification by a tuplet's ratio; a product past what a reader takes
// (kMostModificationNotes) is reduced. False when even the reduced one does not fit: then the
// modification is left as it was, and `product` says what it would be.
bool Multiply(uint64_t& actual, uint64_t& normal, const TupletRatio& ratio, std::string& product) {
  uint64_t a = actual * ratio.actual;
  uint64_t n = normal * ratio.normal;
  if (a > kMostModificationNotes || n > kMostModificationNotes) {
    const uint64_t common = std::gcd(a, n);
    a /= common;
    n /= common;
  }
  if (a > kMostModificationNotes || n > kMostModificationNotes) {
    product = std::to_string(a) + ":" + std::to_string(n);
    return false;
  }
  actual = a;
  normal = n;
  return true;
}

// The last of the entries first..count-1 that a tuplet of `actual` notes covers: the first
// where `actual` times a note value, plain or dotted and no shorter than the first entry, is
// what their durations add up to (`weight` of each as it counts inside the tuplet, up to
// `slack` off by rounding) and that `mayEnd` (given the last entry and the sum) does not
// refute. Durations that never make one reach as far as `actual` times the first entry, and
// at most to the last entry.
template <typename Weight, typename MayEnd>
size_t ReachOf(size_t first, size_t count, uint16_t actual, double slack, Weight weight,
               MayEnd mayEnd) {
  constexpr double kExact = 1e-6;
  const double firstUnit = weight(first);
  const double longest = 1.5 * NoteTypes().front().units;
  double sum = 0;
  for (size_t last = first; last < count; ++last) {
    sum += weight(last);
    const double unit = sum / actual;
    const double off = (static_cast<double>(last - first + 1) * slack) / actual + kExact;
    if (unit >= firstUnit - off && IsNoteValue(unit, off) && mayEnd(last, sum)) return last;
    if (unit > longest + off) break;
  }
  sum = 0;
  for (size_t last = first; last < count; ++last) {
    sum += weight(last);
    const double off = static_cast<double>(last - first + 1 + actual) * slack + kExact;
    if (sum >= actual * firstUnit - off) return last;
  }
  return count - 1;
}

PlannedLayer PlanLayer(int layerIndex, const std::vector<EXENTRY>& stored,
                       const RecordStore& records, StoredDurations durations) {
  PlannedLayer plan;
  plan.layer = layerIndex;
  for (const EXENTRY* entry : WrittenEntries(stored)) {
    PlannedEntry planned;
    planned.entry = entry;
    const int32_t position = entry->position;  // a packed field, read as a value
    planned.position = std::max(position, 0);
    plan.entries.push_back(planned);
  }
  auto& entries = plan.entries;
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    int16_t incidence = 0;
    for (const EDTTuplet2005& record : TupletsOf(records, *entries[i].entry)) {
      LayerTuplet tuplet;
      tuplet.incidence = incidence++;
      tuplet.first = tuplet.last = i;
      tuplet.ratio = PlayedTupletRatio(record);
      tuplet.record = record;
      plan.tuplets.push_back(tuplet);
    }
  }

  // How far each tuplet reaches. An entry counts as it plays inside the tuplet: with written
  // durations, scaled by the tuplets inside it, so these are found first (innermost first);
  // with sounding durations, unscaled by the tuplet and those around it, found first.
  std::vector<double> scale(count, 1.0);
  const bool written = durations == StoredDurations::Written;
  const size_t tuplets = plan.tuplets.size();
  for (size_t step = 0; step < tuplets; ++step) {
    LayerTuplet& tuplet = plan.tuplets[written ? tuplets - 1 - step : step];
    const double ratio = static_cast<double>(tuplet.ratio.normal) / tuplet.ratio.actual;
    const double played = ratio * scale[tuplet.first];
    auto weight = [&](size_t i) {
      const double duration = entries[i].entry->duration;
      return written ? duration * scale[i] : duration / played;
    };
    // With written durations the positions follow the tuplets: the entries of the span play at
    // one pace (the tuplet's ratio times that of any tuplet around it), and the entry after a
    // span that truly ends there plays slower by the ratio. One that keeps the span's pace is
    // still inside: 3:2 in quarters over a quintuplet, two eighths and a quintuplet adds up to
    // three eighths after the second entry already. (Sounding durations leave no such trace.)
    auto mayEnd = [&](size_t last, double sum) {
      if (!written || last + 2 >= count) return true;
      const double pace = (entries[last + 1].position - entries[tuplet.first].position) / sum;
      const double next = weight(last + 1);
      const double gap = entries[last + 2].position - entries[last + 1].position;
      return std::abs(gap - next * pace / ratio) <= std::abs(gap - next * pace);
    };
    tuplet.last = ReachOf(tuplet.first, count, tuplet.ratio.actual, written ? 0.0 : 0.5 / played,
                          weight, mayEnd);
    for (size_t i = tuplet.first; i <= tuplet.last; ++i) {
      scale[i] *= ratio;
      std::string product;
      if (!Multiply(entries[i].actual, entries[i].normal, tuplet.ratio, product) &&
          plan.refusal.empty()) {
        plan.refusal =
            "the tuplet of entry " + std::to_string(entries[tuplet.first].entry->entryNumber) +
            " (incidence " + std::to_string(tuplet.incidence) + ", " +
            std::to_string(tuplet.ratio.actual) + ":" + std::to_string(tuplet.ratio.normal) +
            ") and the tuplets with it on entry " + std::to_string(entries[i].entry->entryNumber) +
            " play " + product + " together, more than the " +
            std::to_string(kMostModificationNotes) + " notes a <time-modification> holds";
      }
      entries[i].covered = true;
    }
  }
  // Numbers: the smallest that no tuplet still open at the start uses.
  std::vector<size_t> open;
  for (size_t t = 0; t < plan.tuplets.size(); ++t) {
    LayerTuplet& tuplet = plan.tuplets[t];
    std::erase_if(open, [&](size_t u) { return plan.tuplets[u].last < tuplet.first; });
    std::vector<int> used;
    for (size_t u : open) used.push_back(plan.tuplets[u].number);
    open.push_back(t);
    tuplet.ratioApart = entries[tuplet.first].actual != tuplet.ratio.actual ||
                        entries[tuplet.first].normal != tuplet.ratio.normal;
    while (std::find(used.begin(), used.end(), tuplet.number) != used.end()) ++tuplet.number;
    entries[tuplet.first].starts.push_back(t);
  }
  for (size_t t = plan.tuplets.size(); t-- > 0;) {
    entries[plan.tuplets[t].last].stops.push_back(t);
  }

  int32_t cursor = 0;
  for (size_t i = 0; i < count; ++i) {
    PlannedEntry& planned = entries[i];
    const int32_t duration = planned.entry->duration;
    const double ratio = static_cast<double>(planned.normal) / static_cast<double>(planned.actual);
    if (durations == StoredDurations::Sounding) {
      planned.duration = duration;
      planned.written = duration / ratio;
      planned.writtenSlack = 0.5 / ratio;
    } else {
      planned.written = duration;
      const double sounding = duration * ratio;
      planned.duration = std::max<int32_t>(1, static_cast<int32_t>(std::lround(sounding)));
      if (i + 1 < count) {
        const int32_t gap = entries[i + 1].position - planned.position;
        if (gap > 0 && std::abs(gap - sounding) < 1) planned.duration = gap;
      }
    }
    // The import stores a note at its written value, which a tuplet of sounding durations
    // makes longer than the duration written.
    if (std::lround(planned.written) > kLongestEntry && plan.refusal.empty()) {
      plan.refusal = "entry " + std::to_string(planned.entry->entryNumber) + " is written " +
                     std::to_string(std::lround(planned.written)) +
                     " units long at its tuplets' ratio, longer than a note holds (" +
                     std::to_string(kLongestEntry) + ", a quarter being " +
                     std::to_string(kQuarterUnits) + ")";
    }
    if (planned.duration > kLongestEntry && plan.refusal.empty()) {
      plan.refusal = "entry " + std::to_string(planned.entry->entryNumber) + " sounds " +
                     std::to_string(planned.duration) +
                     " units under its tuplets, longer than "
                     "a note holds (" +
                     std::to_string(kLongestEntry) + ", a quarter being " +
                     std::to_string(kQuarterUnits) + ")";
    }
    planned.moveBefore = planned.position - cursor;
    cursor = planned.position + planned.duration;
  }
  plan.end = cursor;
  return plan;
}

// The simplest n/4, n/8, n/16, ... that gives the length (see the top of the file).
std::pair<int32_t, int32_t> TimeSignatureOf(int32_t length) {
  int32_t beatType = 4;
  while (beatType < kWholeUnits && length % (kWholeUnits / beatType) != 0) beatType *= 2;
  return {length / (kWholeUnits / beatType), beatType};
}

class Exporter {
 public:
  explicit Exporter(const Document& document) : document_(document) {}

  // The text, or false with the first layer that MusicXML cannot hold as the import reads it
  // back in `error`.
  bool Run(std::string& written, std::string& error) {
    stored_ = FindStoredDurations(document_);
    const Score& score = document_.score;
    const std::vector<int16_t>& staves = score.GlobalStaves();
    for (int16_t staff : staves) {
      for (int16_t measure = 1; measure <= score.MeasureCount(); ++measure) {
        for (int layer = 0; layer < kHostLayers; ++layer) {
          const std::vector<EXENTRY>* entries = score.FindLayer(staff, measure, layer);
          if (entries == nullptr || WrittenEntries(*entries).empty()) continue;
          PlannedLayer plan = PlanLayer(layer, *entries, document_.records, stored_);
          if (!plan.refusal.empty()) {
            error = "staff " + std::to_string(staff) + ", measure " + std::to_string(measure) +
                    ", layer " + std::to_string(layer + 1) + ": " + plan.refusal;
            return false;
          }
          plans_[{staff, measure}].push_back(std::move(plan));
        }
      }
    }
    FindUnit();
    ReadKeys();
    printed_ = PrintedMeasureNumbers(document_);

    pugi::xml_document xml;
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "no";
    xml.append_child(pugi::node_doctype)
        .set_value(
            "score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
            "\"http://www.musicxml.org/dtds/partwise.dtd\"");
    pugi::xml_node root = xml.append_child("score-partwise");
    root.append_attribute("version") = "4.0";
    root.append_child("identification").append_child("encoding").append_child("software").text() =
        "finalehost export";
    pugi::xml_node partList = root.append_child("part-list");
    for (size_t slot = 0; slot < staves.size(); ++slot) {
      pugi::xml_node part = partList.append_child("score-part");
      part.append_attribute("id") = PartId(slot).c_str();
      part.append_child("part-name").text() = PartName(staves[slot]).c_str();
    }
    for (size_t slot = 0; slot < staves.size(); ++slot) {
      pugi::xml_node part = root.append_child("part");
      part.append_attribute("id") = PartId(slot).c_str();
      WritePart(part, staves[slot]);
    }
    std::ostringstream text;
    xml.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    written = text.str();
    return true;
  }

 private:
  // Appended rather than "P" + number: GCC 12 warns falsely (-Wrestrict) on that concatenation.
  static std::string PartId(size_t slot) {
    std::string id = "P";
    id += std::to_string(slot + 1);
    return id;
  }

  std::string PartName(int16_t staff) const {
    std::string name = StaffName(document_, staff);
    if (!name.empty()) return name;
    for (const PartInfo& part : document_.parts) {
      if (part.id != 0 && part.id == staff && !part.name.empty()) return part.name;
    }
    return "Staff " + std::to_string(staff);
  }

  // The unit that divides every duration, forward and backup written, and a quarter. (The
  // backup after a layer is the sum of its moves and durations.)
  void FindUnit() {
    int64_t unit = kQuarterUnits;
    for (int16_t staff : document_.score.GlobalStaves()) {
      for (int16_t measure = 1; measure <= document_.score.MeasureCount(); ++measure) {
        unit = std::gcd(unit, static_cast<int64_t>(Filling(staff, measure)));
      }
    }
    for (const auto& [cell, layers] : plans_) {
      for (const PlannedLayer& layer : layers) {
        for (const PlannedEntry& entry : layer.entries) {
          unit = std::gcd(unit, static_cast<int64_t>(entry.duration));
          unit = std::gcd(unit, std::abs(static_cast<int64_t>(entry.moveBefore)));
        }
      }
    }
    unit_ = static_cast<int32_t>(unit);
  }

  // The key of every measure, from its measure record; C major where the measure has none.
  // A record too short for the key word reads as zero past its end.
  void ReadKeys() {
    for (int16_t measure = 1; measure <= document_.score.MeasureCount(); ++measure) {
      const RecordBytes* record =
          document_.records.Find(tags::kMeasure, ItemKey(static_cast<uint16_t>(measure)));
      uint8_t keyWord[2] = {};
      if (record != nullptr && record->size() > kMeasureKeyOffset) {
        const size_t held = std::min(sizeof keyWord, record->size() - kMeasureKeyOffset);
        std::memcpy(keyWord, record->data() + kMeasureKeyOffset, held);
      }
      keys_.push_back(littleendian::ReadU16(keyWord, 0));
      signatures_.push_back(KeyOfValue(keys_.back()));
    }
  }

  std::string Units(int64_t units) const { return std::to_string(units / unit_); }

  void WritePart(pugi::xml_node part, int16_t staff) {
    const Score& score = document_.score;
    pending_.assign(kHostLayers, {});
    for (int16_t measure = 1; measure <= score.MeasureCount(); ++measure) {
      pugi::xml_node node = part.append_child("measure");
      const std::string& printed = printed_[static_cast<size_t>(measure - 1)];
      node.append_attribute("number") =
          printed.empty() ? std::to_string(measure).c_str() : printed.c_str();
      WriteAttributes(node, measure);
      const auto found = plans_.find({staff, measure});
      int32_t cursor = 0;
      int layerIndex = 0;
      if (found != plans_.end()) {
        for (const PlannedLayer& layer : found->second) {
          if (cursor > 0)
            node.append_child("backup").append_child("duration").text() = Units(cursor).c_str();
          for (const PlannedEntry& entry : layer.entries) {
            WriteMove(node, entry.moveBefore, layer.layer);
            WriteEntry(node, layer, entry, measure);
          }
          cursor = layer.end;
          layerIndex = layer.layer;
        }
      }
      WriteMove(node, Filling(staff, measure), layerIndex);
    }
  }

  // How far a forward after the music must go for the measure to reach its length; 0 when
  // some layer reaches it.
  int32_t Filling(int16_t staff, int16_t measure) const {
    const int32_t length = document_.score.MeasureDuration(measure);
    const auto found = plans_.find({staff, measure});
    if (found == plans_.end()) return std::max<int32_t>(length, 0);
    int32_t furthest = 0;
    for (const PlannedLayer& layer : found->second) furthest = std::max(furthest, layer.end);
    return furthest < length ? length - found->second.back().end : 0;
  }

  void WriteAttributes(pugi::xml_node measure, int16_t number) {
    const bool first = number == 1;
    const int32_t length = document_.score.MeasureDuration(number);
    const bool newLength =
        first || length != document_.score.MeasureDuration(static_cast<int16_t>(number - 1));
    const uint16_t key = keys_[static_cast<size_t>(number - 1)];
    const bool newKey =
        key < kFirstNonStandardKey && (first || key != keys_[static_cast<size_t>(number - 2)]);
    const bool writeTime = newLength && length > 0;
    if (!first && !newKey && !writeTime) return;
    pugi::xml_node attributes = measure.append_child("attributes");
    if (first) attributes.append_child("divisions").text() = kQuarterUnits / unit_;
    if (newKey) {
      pugi::xml_node node = attributes.append_child("key");
      node.append_child("fifths").text() = static_cast<int8_t>(key & 0xFF);
      node.append_child("mode").text() = (key >> 8) == 1 ? "minor" : "major";
    }
    if (writeTime) {
      const auto [beats, beatType] = TimeSignatureOf(length);
      pugi::xml_node time = attributes.append_child("time");
      time.append_child("beats").text() = beats;
      time.append_child("beat-type").text() = beatType;
    }
  }

  void WriteMove(pugi::xml_node measure, int32_t move, int layer) {
    if (move == 0) return;
    pugi::xml_node node = measure.append_child(move > 0 ? "forward" : "backup");
    node.append_child("duration").text() = Units(std::abs(static_cast<int64_t>(move))).c_str();
    if (move > 0) node.append_child("voice").text() = layer + 1;
  }

  // The pitches of an entry's notes (as many as its note slots hold) under its measure's key.
  std::vector<SpelledPitch> PitchesOf(const EXENTRY& entry, int16_t measure) const {
    const KeySignature& key = signatures_[static_cast<size_t>(measure - 1)];
    const int notes = std::clamp<int>(entry.noteCount, 0, kEntryNoteSlots);
    std::vector<SpelledPitch> pitches;
    for (int i = 0; i < notes; ++i) {
      const EXNOTE& note = entry.notes[i];
      pitches.push_back(SpellPitch({note.displacement, note.raiseLower}, key));
    }
    return pitches;
  }

  void WriteEntry(pugi::xml_node measure, const PlannedLayer& layer, const PlannedEntry& planned,
                  int16_t measureNumber) {
    const EXENTRY& entry = *planned.entry;
    const uint32_t flags = entry.flags;
    const bool rest = (flags & kEntryNote) == 0 || entry.noteCount <= 0;
    const std::vector<SpelledPitch> pitches =
        rest ? std::vector<SpelledPitch>{} : PitchesOf(entry, measureNumber);
    std::vector<SpelledPitch>& pending = pending_[static_cast<size_t>(layer.layer)];
    std::vector<SpelledPitch> tied;
    std::string_view typeName;
    int dots = 0;
    const bool typed = FindNoteType(planned.written, planned.writtenSlack, typeName, dots);
    const size_t notes = std::max<size_t>(1, pitches.size());
    for (size_t i = 0; i < notes; ++i) {
      pugi::xml_node note = measure.append_child("note");
      if (i > 0) note.append_child("chord");
      bool tieStart = false;
      bool tieStop = false;
      if (rest) {
        note.append_child("rest");
      } else {
        const SpelledPitch& pitch = pitches[i];
        pugi::xml_node node = note.append_child("pitch");
        const char step[2] = {pitch.step, '\0'};
        node.append_child("step").text() = step;
        if (pitch.alter != 0) node.append_child("alter").text() = pitch.alter;
        node.append_child("octave").text() = pitch.octave;
        const uint32_t noteFlags = entry.notes[i].noteFlags;
        tieStart = (noteFlags & kNoteTie) != 0;
        tieStop = std::find(pending.begin(), pending.end(), pitch) != pending.end();
        if (tieStart) tied.push_back(pitch);
      }
      note.append_child("duration").text() = Units(planned.duration).c_str();
      if (tieStop) note.append_child("tie").append_attribute("type") = "stop";
      if (tieStart) note.append_child("tie").append_attribute("type") = "start";
      note.append_child("voice").text() = layer.layer + 1;
      if (typed) {
        note.append_child("type").text() = std::string(typeName).c_str();
        for (int dot = 0; dot < dots; ++dot) note.append_child("dot");
      }
      if (planned.covered) {
        pugi::xml_node modification = note.append_child("time-modification");
        modification.append_child("actual-notes").text() =
            static_cast<unsigned long long>(planned.actual);
        modification.append_child("normal-notes").text() =
            static_cast<unsigned long long>(planned.normal);
      }
      pugi::xml_node notations;
      auto notationsNode = [&]() {
        if (!notations) notations = note.append_child("notations");
        return notations;
      };
      if (tieStop) notationsNode().append_child("tied").append_attribute("type") = "stop";
      if (tieStart) notationsNode().append_child("tied").append_attribute("type") = "start";
      if (i == 0) {
        for (size_t t : planned.starts) WriteTupletStart(notationsNode(), layer.tuplets[t]);
        for (size_t t : planned.stops) {
          pugi::xml_node stop = notationsNode().append_child("tuplet");
          stop.append_attribute("type") = "stop";
          stop.append_attribute("number") = layer.tuplets[t].number;
        }
      }
    }
    pending = tied;
  }

  static void WriteTupletStart(pugi::xml_node notations, const LayerTuplet& tuplet) {
    pugi::xml_node node = notations.append_child("tuplet");
    node.append_attribute("type") = "start";
    node.append_attribute("number") = tuplet.number;
    const TupletAttributes display = WriteTupletDisplay(DecodeTupletStyles(tuplet.record));
    const TupletOffsetAttributes offsets =
        WriteTupletOffsets(tuplet.record.position1, tuplet.record.position2);
    const std::pair<const char*, std::string_view> attributes[] = {
        {"bracket", display.bracket},      {"show-number", display.showNumber},
        {"show-type", display.showType},   {"line-shape", display.lineShape},
        {"relative-x", offsets.relativeX}, {"relative-y", offsets.relativeY},
        {"placement", display.placement}};
    for (const auto& [name, value] : attributes) {
      if (!value.empty()) node.append_attribute(name) = std::string(value).c_str();
    }
    const TupletRatio stored = StoredTupletRatio(tuplet.record);
    if (stored.Held() || tuplet.ratioApart) {
      const TupletRatio shown = stored.Held() ? stored : tuplet.ratio;
      node.append_child("tuplet-actual").append_child("tuplet-number").text() = shown.actual;
      node.append_child("tuplet-normal").append_child("tuplet-number").text() = shown.normal;
    }
  }

  const Document& document_;
  StoredDurations stored_ = StoredDurations::Written;
  std::map<std::pair<int16_t, int16_t>, std::vector<PlannedLayer>> plans_;  // by staff, measure
  int32_t unit_ = 1;
  std::vector<uint16_t> keys_;            // the key values, by measure from 1
  std::vector<KeySignature> signatures_;  // the same keys, as pitches are spelled under them
  std::vector<std::string> printed_;      // the measure numbers printed, by measure from 1
  std::vector<std::vector<SpelledPitch>>
      pending_;  // per layer: the pitches tied into the next entry
};

}  // namespace

bool ExportMusicXml(const Document& document, std::string& text, std::string& error) {
  if (document.score.GlobalStaves().empty()) {
    error = "the document has no staves; a MusicXML score needs at least one part";
    return false;
  }
  if (document.score.MeasureCount() == 0) {
    error = "the document has no measures; a MusicXML part needs at least one";
    return false;
  }
  return Exporter(document).Run(text, error);
}

}  // namespace finalehost
