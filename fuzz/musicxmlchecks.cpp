/*
 * Takes a document imported from MusicXML and checks it along two independent paths, each
 * answering a message for the first fault found or nothing. One path restyles the tuplets, writes
 * them back into the source text, imports the result and compares it with a prediction built
 * alongside. The other exports the document, imports that text and compares what sounds, layer by
 * layer. Neither changes the document it is given, and both depend on nothing but their arguments,
 * so a kept input takes the same course when it is run again.
 */
#include "fuzz/musicxmlchecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boundary/tags.h"
#include "host/document/tupletrecords.h"
#include "host/host.h"
#include "host/musicxml/exporter.h"
#include "host/musicxml/importer.h"
#include "host/musicxml/importtrace.h"
#include "host/musicxml/writeback.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace fuzzharness {

namespace {

using finalehost::Document;
using finalehost::RecordBytes;
using finalehost::RecordKey;

// The record holds the memory image of the struct, `sizeof tuplet` bytes, so the struct's layout
// is the record's format.
void PutTuplet(Document& document, const RecordKey& key, const EDTTuplet2005& tuplet) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&tuplet);
  document.records.Put(tags::kTuplet, key, RecordBytes(bytes, bytes + sizeof tuplet));
}

// FNV-1a: the same text always draws the same settings.
uint32_t Seed(const std::string& text) {
  uint32_t hash = 2166136261u;
  // The cast matters for bytes from 0x80 up: where `char` is signed, they would be sign-extended
  // before the XOR and the same file would draw other settings than where it is unsigned.
  for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

std::string EntryOf(const RecordKey& key) {
  return "the tuplet of entry " + std::to_string(recordkey::EntryNumber(key)) + " (incidence " +
         std::to_string(recordkey::Incidence(key, 2)) + ")";
}

// The first record in which two documents differ, said; empty when none does.
std::string FirstRecordDifference(const Document& expected, const Document& found) {
  // Two passes are needed because each walks one document only. The first finds records of
  // `expected` that are absent or have other bytes; the second runs only when the first found
  // nothing, so all it can find is a record that `found` has in addition.
  std::string said;
  const auto compare = [&](const Document& one, const Document& other, const char* missing) {
    one.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
      // The walk goes on after a difference, so this keeps the first one from being overwritten.
      if (!said.empty()) return;
      const RecordBytes* there = other.records.Find(tag, key);
      if (there != nullptr && *there == bytes) return;
      const std::string what =
          tag == tags::kTuplet ? EntryOf(key) : "a record of tag " + std::to_string(tag);
      said = what + (there == nullptr ? missing : " differs");
    });
  };
  compare(expected, found, " is missing");
  if (said.empty()) compare(found, expected, " is one too many");
  return said;
}

}  // namespace

std::optional<std::string> CheckMusicXmlWriteBack(const std::string& text,
                                                  const std::string& source,
                                                  const Document& imported,
                                                  bool proofMayRefuse) {
  if (finalehost::MusicXmlTextIsWide(text)) return std::nullopt;
  // Every placement, number style and shape, and now and then a tuplet left as it is.
  constexpr uint32_t kDisplays = 5 * 5 * 3;
  Document restyled = imported;
  // `restyled` is what gets written back, `expected` is what the import should then give. They are
  // kept apart because a display can come back from MusicXML in another form than it was written
  // in.
  Document expected = imported;
  uint32_t draw = Seed(text);
  imported.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet) return;
    // Drawn once for each tuplet, before the case that leaves one alone, so the walk's order
    // decides which tuplet gets which settings. The low bits of such a generator repeat quickly,
    // hence the shift by 8 below.
    draw = draw * 1103515245u + 12345u;
    const uint32_t display = (draw >> 8) % (kDisplays + 1);
    // Draws run from 0 to 75, and 75 is the one that leaves the tuplet as imported in both copies.
    if (display == kDisplays) return;
    // Splits the draw into mixed-radix digits, so that each draw from 0 to 74 is a different
    // combination: 38 gives 38 % 5 = 3, 38 / 5 % 5 = 2 and 38 / 25 = 1.
    const finalehost::TupletStyles styles{static_cast<int>(display % 5),
                                          static_cast<int>(display / 5 % 5),
                                          static_cast<int>(display / 25), 0};
    EDTTuplet2005 tuplet = finalehost::TupletFromBytes(bytes);
    finalehost::EncodeTupletStyles(styles, tuplet);
    PutTuplet(restyled, key, tuplet);
    // Every shape states its bracket, so how MusicXML reads it back does not hang on beams.
    const finalehost::TupletStyles readBack =
        finalehost::ReadTupletDisplay(finalehost::WriteTupletDisplay(styles), false).styles;
    // Starts again from the imported bytes, not from `tuplet`, so the drawn styles reach the
    // prediction only through what MusicXML reads back.
    EDTTuplet2005 read = finalehost::TupletFromBytes(bytes);
    finalehost::EncodeTupletStyles(readBack, read);
    PutTuplet(expected, key, read);
  });

  std::string written;
  std::vector<std::string> notes;
  std::string error;
  finalehost::WriteBackFailure failure = finalehost::WriteBackFailure::kNone;
  if (!finalehost::WriteBackMusicXml(text, source, restyled, written, notes, error, &failure)) {
    // The write-back's own proof may refuse a text that would read back otherwise or leave a
    // part's tuplet notations less balanced (restyled tuplets whose added stops a reader would
    // pair otherwise): safe, since the user is told and nothing is written. Any other failure
    // is a fault.
    if (proofMayRefuse && failure == finalehost::WriteBackFailure::kReadsBackOtherwise) {
      return std::nullopt;
    }
    return "the write-back of the restyled tuplets fails: " + error;
  }
  // No part's tuplet notations less balanced than the file's.
  pugi::xml_document before;
  pugi::xml_document after;
  if (!finalehost::ParseMusicXmlText(text, source, before, error) ||
      !finalehost::ParseMusicXmlText(written, source, after, error)) {
    return "the file or what is written back from it does not parse: " + error;
  }
  // One count for each part, in the same order in both lists. The input may be unbalanced already,
  // so only a rise is a fault: 2 before and 2 after passes, 2 before and 3 after does not.
  const std::vector<size_t> unbalancedBefore = finalehost::UnbalancedTupletNotations(before);
  const std::vector<size_t> unbalancedAfter = finalehost::UnbalancedTupletNotations(after);
  for (size_t part = 0; part < unbalancedAfter.size() && part < unbalancedBefore.size(); ++part) {
    if (unbalancedAfter[part] > unbalancedBefore[part]) {
      return "the file written back leaves part " + std::to_string(part + 1) +
             "'s tuplet notations less balanced";
    }
  }
  // The tuplet displays are all that was changed, so a note about something left unwritten means
  // that a restyling was lost.
  if (!notes.empty())
    return "the write-back of restyled tuplets says something is not written: " + notes.front();
  finalehost::MusicXmlImport reread;
  if (!finalehost::ImportMusicXmlText(written, source, {}, reread, error)) {
    return "the file written back does not import: " + error;
  }
  // Restyling touched only tuplet records, so the score is compared with the imported one itself,
  // while the records are compared with the prediction.
  if (!(reread.document.score == imported.score))
    return std::string("the file written back holds other music");
  if (const std::string differs = FirstRecordDifference(expected, reread.document);
      !differs.empty()) {
    return "the file written back reads back otherwise than its records: " + differs;
  }
  std::string again;
  // Writing back the document just read must be a fixed point, the same text byte for byte.
  // `proofMayRefuse` has no say here: with nothing restyled, a refusal for whatever reason is a
  // fault.
  if (!finalehost::WriteBackMusicXml(written, source, reread.document, again, notes, error)) {
    return "the file written back does not write back unchanged: " + error;
  }
  if (again != written)
    return std::string("the file written back, written back unchanged, changes");
  return std::nullopt;
}

// Compares by content and not by records: for each staff, measure and layer, both documents are
// turned into lists of strings that must be equal.
std::optional<std::string> CheckMusicXmlExport(const Document& imported) {
  std::string text;
  std::string error;
  // A document that MusicXML cannot hold as the import reads it is refused, which is clean.
  if (!finalehost::ExportMusicXml(imported, text, error)) return std::nullopt;
  finalehost::MusicXmlImport back;
  if (!finalehost::ImportMusicXmlText(text, "exported", {}, back, error)) {
    return "the import refuses what the export wrote: " + error;
  }
  const finalehost::Score& before = imported.score;
  const finalehost::Score& after = back.document.score;
  // Must come before the loops, which index the staves of `after` with slots counted in `before`.
  if (after.GlobalStaves().size() != before.GlobalStaves().size() ||
      after.MeasureCount() != before.MeasureCount()) {
    return std::string("exported and imported again, the document has other staves or measures");
  }
  for (size_t slot = 0; slot < before.GlobalStaves().size(); ++slot) {
    for (int16_t measure = 1; measure <= before.MeasureCount(); ++measure) {
      for (int layer = 0; layer < finalehost::kHostLayers; ++layer) {
        const std::string where = "staff " + std::to_string(slot + 1) + ", measure " +
                                  std::to_string(measure) + ", layer " + std::to_string(layer + 1);
        // One string for each entry that lasts, made of its position and its notes: "@1024 0/0
        // 2/1~" is an entry at 1024 with two notes, the second one tied. A rest gives the position
        // alone, since notes are read only under `kEntryNote`. A layer that is absent and one
        // without lasting entries both give an empty list and so count as equal.
        const auto heard = [](const Document& document, int16_t staff, int16_t measure, int layer) {
          std::vector<std::string> entries;
          const std::vector<EXENTRY>* found = document.score.FindLayer(staff, measure, layer);
          if (found == nullptr) return entries;
          for (const EXENTRY& entry : *found) {
            if (entry.duration <= 0) continue;
            const int32_t position = entry.position;
            std::string said = "@" + std::to_string(position);
            const uint32_t flags = entry.flags;
            for (int i = 0; (flags & kEntryNote) != 0 && i < entry.noteCount; ++i) {
              const EXNOTE note = entry.notes[i];
              const uint32_t noteFlags = note.noteFlags;
              said += " " + std::to_string(note.displacement) + "/" +
                      std::to_string(note.raiseLower) + ((noteFlags & kNoteTie) != 0 ? "~" : "");
            }
            entries.push_back(said);
          }
          return entries;
        };
        // Staves are paired by slot, each document using its own staff number there, so the import
        // may number them differently.
        if (heard(imported, before.GlobalStaves()[slot], measure, layer) !=
            heard(back.document, after.GlobalStaves()[slot], measure, layer)) {
          return "exported and imported again, " + where + " holds other entries or notes";
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace fuzzharness
