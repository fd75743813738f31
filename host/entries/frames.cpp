// The frame entries: the entries of one layer of one cell, handed out as a host-owned frame.
// Inserting or deleting entries always moves the entry array, as the real host may.
#include <algorithm>

#include "boundary/tags.h"
#include "host/document/tupletrecords.h"
#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {

void PointAtArrays(HostFrame& frame) {
  frame.record.entries = frame.entries.empty() ? nullptr : frame.entries.data();
  frame.record.entryCount = static_cast<int16_t>(frame.entries.size());
  frame.record.tuplets = frame.tuplets.empty() ? nullptr : frame.tuplets.data();
  frame.record.tupletCount = static_cast<int16_t>(frame.tuplets.size());
}

// The tuplets that start on the frame's entries, from the tuplet records of each entry: one
// lookup per entry, and from there the next incidences in the store's order.
void FillFrameTuplets(const RecordStore& records, const std::vector<EXENTRY>& entries,
                      std::vector<EXTGFTUPLET>& tuplets) {
  tuplets.clear();
  for (size_t index = 0; index < entries.size(); ++index) {
    if (entries[index].entryNumber == 0) continue;
    records.ForEachIncidence(tags::kTuplet, EntryKey(entries[index].entryNumber),
                             [&](int16_t incidence, const RecordBytes& record) {
                               EXTGFTUPLET& tuplet = tuplets.emplace_back();
                               tuplet.entryIndex = static_cast<int16_t>(index);
                               tuplet.tupletNumber = incidence;
                               tuplet.definition = TupletFromBytes(record);
                             });
  }
}

// The frame's entries as the caller left them, never more than the host gave it room for.
size_t EntriesInUse(const HostFrame& frame) {
  return static_cast<size_t>(
      std::clamp<int>(frame.record.entryCount, 0, static_cast<int>(frame.entries.size())));
}

// Replaces `removed` entries at `index` with `inserted` blank ones. The result is always a new
// array, as the real host may move it; the frame's tuplets stay on their entries, and those of
// removed entries go with them.
void SpliceEntries(HostFrame& frame, int32_t index, int32_t removed, int32_t inserted) {
  const auto inUse = static_cast<int32_t>(EntriesInUse(frame));
  std::vector<EXENTRY> moved;
  moved.reserve(static_cast<size_t>(inUse - removed + inserted));
  moved.insert(moved.end(), frame.entries.begin(), frame.entries.begin() + index);
  moved.insert(moved.end(), static_cast<size_t>(inserted), EXENTRY{});
  moved.insert(moved.end(), frame.entries.begin() + index + removed, frame.entries.begin() + inUse);
  frame.entries = std::move(moved);
  std::erase_if(frame.tuplets, [&](const EXTGFTUPLET& tuplet) {
    return tuplet.entryIndex >= index && tuplet.entryIndex < index + removed;
  });
  for (EXTGFTUPLET& tuplet : frame.tuplets) {
    if (tuplet.entryIndex >= index + removed) {
      tuplet.entryIndex = static_cast<int16_t>(tuplet.entryIndex - removed + inserted);
    }
  }
  PointAtArrays(frame);
}

}  // namespace

HOST_ENTRY int32_t FX_CALL FX_GetMaxLayers(uint32_t version) {
  HOST_ACCEPT(FX_GetMaxLayers, version);
  return host.CurrentDocument().score.ReportedLayers();
}

HOST_ENTRY int32_t FX_CALL FX_GetShowLayer(int32_t layerIndex, uint32_t version) {
  HOST_ACCEPT(FX_GetShowLayer, version, layerIndex);
  if (layerIndex < 0 || layerIndex >= kHostLayers) return 0;
  return (host.CurrentDocument().score.ShownLayers() >> layerIndex) & 1;
}

HOST_ENTRY EXTGF2005a* FX_CALL FX_LoadTGF(uint32_t instList, int32_t slot, int32_t measure,
                                          int32_t layerIndex, int32_t loadOption,
                                          uint32_t version) {
  HOST_ACCEPT(FX_LoadTGF, version, instList, slot, measure, layerIndex, loadOption);
  Document& document = host.CurrentDocument();
  const int16_t staff =
      document.score.StaffAtSlot(static_cast<int16_t>(slot), static_cast<uint16_t>(instList));
  if (staff <= 0 || measure < 1 || measure > document.score.MeasureCount() || layerIndex < 0 ||
      layerIndex >= kHostLayers) {
    return nullptr;
  }
  HostFrame& frame = host.NewFrame();
  frame.documentNumber = document.number;
  frame.staff = staff;
  frame.record.instrumentList = static_cast<uint16_t>(instList);
  frame.record.slot = static_cast<int16_t>(slot);
  frame.record.measure = static_cast<int16_t>(measure);
  frame.record.layer = static_cast<int16_t>(layerIndex);
  if (const auto* layer =
          document.score.FindLayer(staff, static_cast<int16_t>(measure), layerIndex)) {
    frame.entries.assign(layer->begin(), layer->end());
  }
  FillFrameTuplets(document.records, frame.entries, frame.tuplets);
  PointAtArrays(frame);
  host.LogAnswer(&frame.record);
  return &frame.record;
}

// A frame freed a second time (or a record that never was a frame) is refused, and the host
// keeps count of it as of a frame left unfreed.
HOST_ENTRY int32_t FX_CALL FX_FreeTGF(EXTGF2005a* record, uint32_t version) {
  HOST_ACCEPT(FX_FreeTGF, version, record);
  return host.FreeFrame(record) ? 1 : 0;
}

// Writes the frame's entries into its cell. Entries without a number get one in the document;
// the frame itself is left as it is, so a caller sees the numbers after a fresh load.
HOST_ENTRY int32_t FX_CALL FX_SaveTGF(EXTGF2005a* record, uint32_t version) {
  HOST_ACCEPT(FX_SaveTGF, version, record);
  HostFrame* frame = host.FindFrame(record);
  if (frame == nullptr) return 0;
  Document* document = host.FindDocument(frame->documentNumber);
  if (document == nullptr) return 0;
  std::vector<EXENTRY> saved(frame->entries.begin(),
                             frame->entries.begin() + static_cast<ptrdiff_t>(EntriesInUse(*frame)));
  for (EXENTRY& entry : saved) {
    if (entry.entryNumber == 0) entry.entryNumber = document->score.TakeEntryNumber();
  }
  document->score.Layer(frame->staff, frame->record.measure, frame->record.layer) =
      std::move(saved);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_InsertEXENTRY(EXTGF2005a* record, int32_t index, int32_t count,
                                            uint32_t version) {
  HOST_ACCEPT(FX_InsertEXENTRY, version, record, index, count);
  HostFrame* frame = host.FindFrame(record);
  const auto inUse = frame != nullptr ? static_cast<int32_t>(EntriesInUse(*frame)) : 0;
  if (frame == nullptr || index < 0 || index > inUse || count <= 0 || inUse + count > 0x7FFF) {
    return 0;
  }
  SpliceEntries(*frame, index, 0, count);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_DeleteEXENTRY(EXTGF2005a* record, int32_t index, int32_t count,
                                            uint32_t version) {
  HOST_ACCEPT(FX_DeleteEXENTRY, version, record, index, count);
  HostFrame* frame = host.FindFrame(record);
  const auto inUse = frame != nullptr ? static_cast<int32_t>(EntriesInUse(*frame)) : 0;
  if (frame == nullptr || index < 0 || count <= 0 || index + count > inUse) return 0;
  SpliceEntries(*frame, index, count, 0);
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_GetTGFDuration(EXTGF2005a* record, uint32_t version) {
  HOST_ACCEPT(FX_GetTGFDuration, version, record);
  HostFrame* frame = host.FindFrame(record);
  if (frame == nullptr) return 0;
  int32_t total = 0;
  for (size_t index = 0; index < EntriesInUse(*frame); ++index) {
    total += frame->entries[index].duration;
  }
  return total;
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> FrameEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_GetMaxLayers),  HOST_BINDING(FX_GetShowLayer),
      HOST_BINDING(FX_LoadTGF),       HOST_BINDING(FX_FreeTGF),
      HOST_BINDING(FX_SaveTGF),       HOST_BINDING(FX_InsertEXENTRY),
      HOST_BINDING(FX_DeleteEXENTRY), HOST_BINDING(FX_GetTGFDuration),
  };
  return table;
}

}  // namespace finalehost
