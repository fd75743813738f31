#include "host/file/scorewriter.h"

#include <algorithm>
#include <set>
#include <vector>

#include "boundary/tags.h"
#include "host/file/namedrecords.h"
#include "host/file/scorefile.h"
#include "host/file/scorerecords.h"
#include "host/notation/scorelimits.h"

namespace finalehost {

namespace {

std::string TagText(uint32_t tag) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return HexWordText(tag, 8);
    code += c;
  }
  // A code that starts like a hexadecimal number would read back as one.
  if (code.rfind("0x", 0) == 0) return HexWordText(tag, 8);
  return code;
}

// The entry numbers of the cells, for the writer: an entry's tuplets are written with the
// first entry of its number in the cells' order, and the list of records leaves out the tuplet
// records written so. Numbers are kept in a sorted list rather than a set of nodes, which in a
// large document would take more memory than the entries.
class WrittenEntries {
 public:
  explicit WrittenEntries(const Score& score) {
    for (const auto& [cell, music] : score.Cells()) {
      for (const auto& entries : music.layers) {
        for (const EXENTRY& entry : entries) {
          // A field of a packed record is read as a value, never bound to a reference.
          const uint32_t number = entry.entryNumber;
          if (number != 0) numbers_.push_back(number);
        }
      }
    }
    std::sort(numbers_.begin(), numbers_.end());
    // A number the cells give twice (which no file read gives, but a command may leave).
    for (size_t i = 1; i < numbers_.size(); ++i) {
      if (numbers_[i] == numbers_[i - 1] &&
          (repeated_.empty() || repeated_.back() != numbers_[i])) {
        repeated_.push_back(numbers_[i]);
      }
    }
    numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
  }

  bool Contains(uint32_t number) const {
    return std::binary_search(numbers_.begin(), numbers_.end(), number);
  }
  // Whether the cells' walk meets the number for the first time.
  bool FirstMet(uint32_t number) {
    if (!std::binary_search(repeated_.begin(), repeated_.end(), number)) return true;
    return repeatedMet_.insert(number).second;
  }

 private:
  std::vector<uint32_t> numbers_;
  std::vector<uint32_t> repeated_;
  std::set<uint32_t> repeatedMet_;
};

// The tuplet record of an entry's incidence when it is written with the entry.
const RecordBytes* EntryTuplet(const RecordStore& records, uint32_t number, int32_t incidence) {
  const RecordBytes* record =
      records.Find(tags::kTuplet, EntryKey(number, static_cast<int16_t>(incidence)));
  return record != nullptr && record->size() == kTupletRecordSize ? record : nullptr;
}

void WriteCells(JsonWriter& out, const Document& document, WrittenEntries& written) {
  out.Key("cells");
  out.BeginArray();
  for (const auto& [cell, music] : document.score.Cells()) {
    for (int layer = 0; layer < kHostLayers; ++layer) {
      const auto& entries = music.layers[layer];
      if (entries.empty()) continue;
      out.BeginObject();
      out.Key("staff");
      out.Integer(cell.first);
      out.Key("measure");
      out.Integer(cell.second);
      out.Key("layer");
      out.Integer(layer + 1);
      out.Key("entries");
      out.BeginArray();
      for (const EXENTRY& entry : entries) {
        out.BeginObject();
        kEntryFields.WriteFields(out, entry);
        const uint32_t number = entry.entryNumber;
        if (number != 0 && written.FirstMet(number) &&
            EntryTuplet(document.records, number, 0) != nullptr) {
          out.Key("tuplets");
          out.BeginArray();
          for (int32_t incidence = 0; incidence <= kLastIncidence; ++incidence) {
            const RecordBytes* record = EntryTuplet(document.records, number, incidence);
            if (record == nullptr) break;
            WriteRecord(out, kTupletFields, record->data());
          }
          out.EndArray();
        }
        out.EndObject();
      }
      out.EndArray();
      out.EndObject();
    }
  }
  out.EndArray();
}

// Whether the list of records leaves the record out, written with its entry or by name. Called
// for every record in the store's order, where an entry's tuplets follow each other by
// incidence: those written with the entry are the run from incidence 0 of tuplet-sized ones.
class NamedElsewhere {
 public:
  explicit NamedElsewhere(const WrittenEntries& written) : written_(written) {}

  bool operator()(uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag == tags::kTupletPrefs) {
      return key == kDefaultTupletKey && bytes.size() == kTupletRecordSize;
    }
    if (tag != tags::kTuplet) return false;
    const uint32_t number = recordkey::EntryNumber(key);
    const int32_t incidence = recordkey::Word(key, 2);
    const bool continuesRun =
        incidence == 0 || (runNumber_ == number && runNextIncidence_ == incidence);
    const bool named = continuesRun && incidence <= kLastIncidence &&
                       bytes.size() == kTupletRecordSize && written_.Contains(number);
    runNumber_ = number;
    runNextIncidence_ = named ? incidence + 1 : -1;
    return named;
  }

 private:
  const WrittenEntries& written_;
  uint32_t runNumber_ = 0;
  int32_t runNextIncidence_ = -1;
};

void WriteRecords(JsonWriter& out, const Document& document, const WrittenEntries& written) {
  out.Key("records");
  out.BeginArray();
  NamedElsewhere namedElsewhere(written);
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (namedElsewhere(tag, key, bytes)) return;
    out.BeginObject();
    out.Key("tag");
    out.String(TagText(tag));
    out.Key("key");
    out.BeginArray();
    for (int word = 0; word < 4; ++word) out.Unsigned(recordkey::Word(key, word));
    out.EndArray();
    if (HasNamedEncoding(tag, bytes.size())) {
      out.Key("fields");
      WriteNamedRecordFields(out, tag, bytes);
    } else {
      out.Key("bytes");
      out.String(HexText(bytes.data(), bytes.size()));
    }
    out.EndObject();
  });
  out.EndArray();
}

template <typename Numbers>
void WriteNumbers(JsonWriter& out, const char* name, const Numbers& numbers) {
  out.Key(name);
  out.BeginArray();
  for (const auto number : numbers) out.Integer(number);
  out.EndArray();
}

// Whether the document has the parts of a new one, which the file leaves out.
bool HasNewDocumentParts(const Document& document) {
  static const Document kNewDocument;
  return document.parts == kNewDocument.parts && document.currentPart == kNewDocument.currentPart;
}

}  // namespace

void WriteScoreDocument(JsonWriter& out, const Document& document) {
  const Score& score = document.score;
  out.BeginObject();
  out.Key("format");
  out.String(kScoreFormatName);
  out.Key("version");
  out.Integer(kScoreFormatVersion);
  WriteNumbers(out, "staves", score.GlobalStaves());
  bool listsWritten = false;
  for (const auto& [list, staves] : score.InstrumentLists()) {
    if (list == kGlobalInstrumentList) continue;
    if (!listsWritten) {
      out.Key("instrumentLists");
      out.BeginArray();
      listsWritten = true;
    }
    out.BeginObject();
    out.Key("list");
    out.Integer(list);
    WriteNumbers(out, "staves", staves);
    out.EndObject();
  }
  if (listsWritten) out.EndArray();
  WriteNumbers(out, "measures", score.MeasureDurations());
  std::vector<int> shown;
  for (int layer = 0; layer < kHostLayers; ++layer) {
    if ((score.ShownLayers() >> layer) & 1) shown.push_back(layer + 1);
  }
  WriteNumbers(out, "shownLayers", shown);
  out.Key("nextEntryNumber");
  out.Unsigned(score.NextEntryNumber());
  out.Key("selection");
  kSelectionFields.Write(out, document.selection);
  if (document.window != WindowState{}) {
    out.Key("window");
    kWindowFields.Write(out, document.window);
  }
  if (!HasNewDocumentParts(document)) {
    out.Key("parts");
    out.BeginArray();
    for (const PartInfo& part : document.parts) {
      out.BeginObject();
      out.Key("id");
      out.Integer(part.id);
      out.Key("name");
      out.String(part.name);
      out.EndObject();
    }
    out.EndArray();
    out.Key("currentPart");
    out.Integer(document.currentPart);
  }
  if (const RecordBytes* definition = document.records.Find(tags::kTupletPrefs, kDefaultTupletKey);
      definition != nullptr && definition->size() == kTupletRecordSize) {
    out.Key("defaultTuplet");
    WriteRecord(out, kTupletFields, definition->data());
  }
  WrittenEntries written(score);
  WriteCells(out, document, written);
  WriteRecords(out, document, written);
  out.EndObject();
}

}  // namespace finalehost
