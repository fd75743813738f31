// Staves, measures, the selection and the clipboard of the current document.
#include <algorithm>
#include <cstring>

#include "host/entries/entrytables.h"
#include "host/host.h"

namespace finalehost::entries {

namespace {

// The music of a region's cells, as a document of its own.
Document CopyOfRegion(const Document& source, const EREGION& region) {
  Document copy;
  // Both slot bounds are inclusive, as are the measure bounds, so a region whose start equals its
  // end still covers one row or one measure.
  for (int32_t slot = region.startSlot; slot <= region.endSlot; ++slot) {
    const int16_t staff = source.score.StaffAtSlot(static_cast<int16_t>(slot), region.startInstList);
    // A slot without a staff leaves no gap in the copy. If slots 2 to 4 give staff 5, none and
    // staff 7, the copy lists just 5 and 7, and a paste puts them on two neighbouring slots.
    if (staff <= 0) continue;
    copy.score.InstrumentList(kGlobalInstrumentList).push_back(staff);
    for (int32_t measure = region.startMeasure; measure <= region.endMeasure; ++measure) {
      for (int layer = 0; layer < kHostLayers; ++layer) {
        // A layer the source does not have is not made in the copy either, which later lets a
        // paste leave that layer of its target alone.
        if (const auto* entries =
                source.score.FindLayer(staff, static_cast<int16_t>(measure), layer)) {
          // Measures are renumbered from 1, so a region of measures 5 to 7 becomes measures 1 to
          // 3. FX_InsertMergeMusic counts on this when it places them.
          copy.score.Layer(staff, static_cast<int16_t>(measure - region.startMeasure + 1), layer) =
              *entries;
        }
      }
    }
  }
  // Measures are shared by all staves, so they are added once, outside the slot loop. Their number
  // tells a paste how far the clip reaches, even where the cells hold no entries.
  for (int32_t measure = region.startMeasure; measure <= region.endMeasure; ++measure) {
    copy.score.AddMeasure(source.score.MeasureDuration(static_cast<int16_t>(measure)));
  }
  return copy;
}

// Walks the same cells as CopyOfRegion and empties their layers. Staves, measures and durations
// stay, so nothing after the region moves.
void ClearRegion(Document& document, const EREGION& region) {
  for (int32_t slot = region.startSlot; slot <= region.endSlot; ++slot) {
    const int16_t staff = document.score.StaffAtSlot(static_cast<int16_t>(slot), region.startInstList);
    if (staff <= 0) continue;
    for (int32_t measure = region.startMeasure; measure <= region.endMeasure; ++measure) {
      const auto at = static_cast<int16_t>(measure);
      for (int layer = 0; layer < kHostLayers; ++layer) {
        // Layer can make a missing layer, as CopyOfRegion relies on when it fills a blank
        // document. Checking first keeps a cut from adding empty layers.
        if (document.score.FindLayer(staff, at, layer) != nullptr) {
          document.score.Layer(staff, at, layer).clear();
        }
      }
    }
  }
}

}  // namespace

// The reverse of FX_SlotToInst within the same instrument list; both narrow their arguments to 16
// bits before the lookup.
HOST_ENTRY int32_t FX_CALL FX_InstToSlot(int32_t staff, uint32_t instList, uint32_t version) {
  HOST_ACCEPT(FX_InstToSlot, version, staff, instList);
  return host.CurrentDocument().score.SlotOfStaff(static_cast<int16_t>(staff),
                                                  static_cast<uint16_t>(instList));
}

HOST_ENTRY int32_t FX_CALL FX_SlotToInst(int32_t slot, uint32_t instList, uint32_t version) {
  HOST_ACCEPT(FX_SlotToInst, version, slot, instList);
  return host.CurrentDocument().score.StaffAtSlot(static_cast<int16_t>(slot),
                                                  static_cast<uint16_t>(instList));
}

HOST_ENTRY int32_t FX_CALL FX_GetMeasureDuration(int32_t staff, int32_t measure, uint32_t version) {
  HOST_ACCEPT(FX_GetMeasureDuration, version, staff, measure);
  const Document& document = host.CurrentDocument();
  // The staff serves only as an existence check: the duration belongs to the measure and is the
  // same for every staff.
  if (!document.score.HasStaff(static_cast<int16_t>(staff))) return 0;
  return document.score.MeasureDuration(static_cast<int16_t>(measure));
}

// Each output is optional and a null pointer is skipped, so a caller can ask for the selection or
// the whole document alone.
HOST_ENTRY int32_t FX_CALL FX_GetCurERegions(int32_t* unused, EREGION* selection,
                                             EREGION* wholeDocument, uint32_t version) {
  HOST_ACCEPT(FX_GetCurERegions, version, unused, selection, wholeDocument);
  const Document& document = host.CurrentDocument();
  if (unused != nullptr) *unused = 0;
  if (selection != nullptr) *selection = document.selection;
  if (wholeDocument != nullptr) *wholeDocument = document.WholeDocument();
  return 1;
}

HOST_ENTRY int32_t FX_CALL FX_SetCurERegion(EREGION* region, uint32_t version) {
  HOST_ACCEPT(FX_SetCurERegion, version, LoggedBytes{region, sizeof(EREGION)});
  if (region == nullptr) return 0;
  // The region is stored by value, so the caller may reuse its record at once.
  host.CurrentDocument().selection = *region;
  return 1;
}

// Mode 1 copies and mode 2 copies and then clears. The result is the token of the new clip, or 0
// for a null request or another mode, in which case no token is used up.
HOST_ENTRY int32_t FX_CALL FX_CopyCutMusic(void* request, int32_t mode, uint32_t version) {
  HOST_ACCEPT(FX_CopyCutMusic, version, LoggedBytes{request, sizeof(ClipRequest)}, mode);
  if (request == nullptr || (mode != 1 && mode != 2)) return 0;
  ClipRequest clip;
  // The request arrives as an untyped pointer; copying its bytes avoids relying on its alignment.
  std::memcpy(&clip, request, sizeof clip);
  Document& document = host.CurrentDocument();
  const int32_t token = host.TakeClipboardToken();
  // The clip is a separate document, so later edits do not reach it. It must be taken before the
  // region is cleared, or a cut would store empty cells.
  host.Clipboard().emplace(token, CopyOfRegion(document, clip.region));
  if (mode == 2) ClearRegion(document, clip.region);
  return token;
}

// Only the start slot, start measure and instrument list of the request's region are used; the
// clip itself sets the extent. The option is logged and has no other effect. The clip stays on the
// clipboard, so the same token can be pasted repeatedly until it is disposed of.
HOST_ENTRY int32_t FX_CALL FX_InsertMergeMusic(int32_t token, void* request, uint32_t option,
                                               uint32_t version) {
  HOST_ACCEPT(FX_InsertMergeMusic, version, token, LoggedBytes{request, sizeof(ClipRequest)},
              option);
  auto found = host.Clipboard().find(token);
  if (request == nullptr || found == host.Clipboard().end()) return 0;
  ClipRequest clip;
  std::memcpy(&clip, request, sizeof clip);
  Document& document = host.CurrentDocument();
  const Document& music = found->second;
  const auto& staves = music.score.GlobalStaves();
  for (size_t row = 0; row < staves.size(); ++row) {
    // Rows count from 0, so with start slot 3 the clip's third staff, row 2, goes to slot 5. A row
    // that meets no staff is skipped and the later rows still get their turn.
    const int16_t target =
        document.score.StaffAtSlot(static_cast<int16_t>(clip.region.startSlot + row),
                                   clip.region.startInstList);
    if (target <= 0) continue;
    for (int16_t measure = 1; measure <= music.score.MeasureCount(); ++measure) {
      // Clip measures count from 1, hence the subtraction: pasting at measure 10 puts clip measure
      // 1 on 10 and clip measure 3 on 12.
      const auto at = static_cast<int16_t>(clip.region.startMeasure + measure - 1);
      // A paste does not lengthen the document. If it ends at measure 11, clip measure 3 from that
      // example is dropped.
      if (at > document.score.MeasureCount()) break;
      for (int layer = 0; layer < kHostLayers; ++layer) {
        if (const auto* entries = music.score.FindLayer(staves[row], measure, layer)) {
          auto& pasted = document.score.Layer(target, at, layer);
          // The layer's previous entries are replaced, not joined with the pasted ones.
          pasted = *entries;
          // Pasted music is new music: the host numbers it afresh.
          for (EXENTRY& entry : pasted) entry.entryNumber = document.score.TakeEntryNumber();
        }
      }
    }
  }
  return 1;
}

// Returns 0 for a token that is unknown or already disposed of, so a second call is harmless.
HOST_ENTRY int32_t FX_CALL FX_DisposeFinClipFileToken(int32_t token, uint32_t version) {
  HOST_ACCEPT(FX_DisposeFinClipFileToken, version, token);
  return host.Clipboard().erase(token) > 0 ? 1 : 0;
}

HOST_ENTRY int32_t FX_CALL FX_GetCurrentEnigmaDocument(uint32_t version) {
  HOST_ACCEPT(FX_GetCurrentEnigmaDocument, version);
  return host.CurrentDocumentNumber();
}

HOST_ENTRY int32_t FX_CALL FX_SetCurrentEnigmaDocument(int32_t number, uint32_t version) {
  HOST_ACCEPT(FX_SetCurrentEnigmaDocument, version, number);
  // An unknown number is refused and the current document stays as it was.
  if (host.FindDocument(static_cast<int16_t>(number)) == nullptr) return 0;
  host.SetCurrentDocument(static_cast<int16_t>(number));
  return 1;
}

// Steps through the documents in the host's order: 0 asks for the first, and 0 comes back after
// the last or for an unknown number. With documents 1, 2 and 3, 0 gives 1, 1 gives 2 and 3 gives
// 0.
HOST_ENTRY int32_t FX_CALL FX_GetNextEnigmaDocument(int32_t number, uint32_t version) {
  HOST_ACCEPT(FX_GetNextEnigmaDocument, version, number);
  const auto& documents = host.Documents();
  bool passed = number == 0;
  for (const auto& document : documents) {
    if (passed) return document->number;
    // Set after the test above, so the match takes effect one round later and the document's
    // successor is returned.
    passed = document->number == number;
  }
  return 0;
}

HOST_ENTRY int32_t FX_CALL FX_GetDocumentPath(int32_t number, char* path, uint32_t version) {
  HOST_ACCEPT(FX_GetDocumentPath, version, number, path);
  const Document* document = host.FindDocument(static_cast<int16_t>(number));
  if (document == nullptr || path == nullptr) return 0;
  // The caller passes no size, so its buffer must hold 260 bytes. A longer path is cut to 259
  // bytes plus the terminator.
  constexpr size_t kPathBuffer = 260;
  const size_t length = std::min(document->path.size(), kPathBuffer - 1);
  std::memcpy(path, document->path.data(), length);
  path[length] = '\0';
  return 1;
}

}  // namespace finalehost::entries

namespace finalehost {

std::span<const EntryBinding> RegionEntries() {
  static const EntryBinding table[] = {
      HOST_BINDING(FX_InstToSlot),
      HOST_BINDING(FX_SlotToInst),
      HOST_BINDING(FX_GetMeasureDuration),
      HOST_BINDING(FX_GetCurERegions),
      HOST_BINDING(FX_SetCurERegion),
      HOST_BINDING(FX_CopyCutMusic),
      HOST_BINDING(FX_InsertMergeMusic),
      HOST_BINDING(FX_DisposeFinClipFileToken),
      HOST_BINDING(FX_GetCurrentEnigmaDocument),
      HOST_BINDING(FX_SetCurrentEnigmaDocument),
      HOST_BINDING(FX_GetNextEnigmaDocument),
      HOST_BINDING(FX_GetDocumentPath),
  };
  return table;
}

}  // namespace finalehost
