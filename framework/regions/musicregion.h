// FCMusicRegion: a rectangle of the score, staves (by slot in an instrument list) times
// measures, optionally starting and ending inside a measure, with the number of the document
// it belongs to. It answers what lies inside it, hands itself back to the host as the
// selection, and copies, cuts and pastes its music through the host's clipboard.
#pragma once

#include <cstdint>

#include "framework/data/base.h"
#include "boundary/records.h"

class FCCell;
class FCIteratorHandler;
class FCNoteEntry;

class FCMusicRegion : public __FCBase {
 public:
  // With a record, that region in the current document; with null, the empty region.
  explicit FCMusicRegion(EREGION* record = nullptr);

  const char* ClassName() override { return "FCMusicRegion"; }
  // Does not give back a held clipboard token: the owner calls ReleaseMusic first.
  ~FCMusicRegion() override = default;

  // ---- Filling -----------------------------------------------------------------------------
  // Takes the record's rectangle, in the current document.
  void SetEnigmaRegion(EREGION* record);
  // The host's current selection; false when the host did not report it (the region is
  // replaced all the same).
  bool SetCurrentSelection();
  // Every staff and measure of the current document.
  bool SetFullDocument();
  // Makes the region the host's selection; false without a host call outside its document.
  bool SetInDocument();
  // Rewrites both slots to refer to the global instrument list.
  void ConvertToGlobalInstrumentList();
  // Spans every staff of the start instrument list, from slot 1 to the first empty slot.
  bool SetFullMeasureStack();

  // ---- Questions ---------------------------------------------------------------------------
  bool IsMeasureIncluded(int16_t measure) const;
  bool IsStaffIncluded(int16_t staff) const;
  bool IsMeasurePosWithin(int measure, int32_t position) const;
  bool IsCellPosWithin(FCCell* cell, int32_t position) const;
  bool IsEntryPosWithin(FCNoteEntry* entry) const;
  // Starts or ends inside a measure.
  bool IsPartial() const;
  // Shares time and a staff with the other region.
  bool IsOverlapping(FCMusicRegion* other) const;
  bool IsCurrentDocument() const;
  // The end measure exists and is the document's last.
  bool IsLastEndMeasure() const;
  bool IsFullDocumentWidth() const;
  // Length in duration units, by the measure lengths of the region's first staff.
  int32_t CalcDuration() const;
  // Hands a staff record of each staff of the region to the handler, top down, until it
  // answers false; answers the number of staves handed over.
  int32_t ForEachStaff(FCIteratorHandler* handler) const;

  // ---- Clipboard ---------------------------------------------------------------------------
  // Refused while a token is held or for the empty region.
  bool CopyMusic();
  bool CutMusic();
  // Pastes the held music into this region; the token stays for further pastes.
  bool PasteMusic();
  // Gives the held token back to the host.
  bool ReleaseMusic();

  // ---- Fields ------------------------------------------------------------------------------
  const EREGION& GetRegion() const { return region_; }
  uint16_t GetStartInstList() const { return region_.startInstList; }
  int16_t GetStartSlot() const { return region_.startSlot; }
  int16_t GetStartMeasure() const { return region_.startMeasure; }
  int32_t GetStartPos() const { return region_.startPos; }
  uint16_t GetEndInstList() const { return region_.endInstList; }
  int16_t GetEndSlot() const { return region_.endSlot; }
  int16_t GetEndMeasure() const { return region_.endMeasure; }
  int32_t GetEndPos() const { return region_.endPos; }
  int16_t GetDocument() const { return document_; }
  int32_t GetClipToken() const { return clipToken_; }
  bool IsEmpty() const { return region_.startMeasure == 0 && region_.endMeasure == 0; }

 private:
  // Whether a position passes the region's bounds in a measure already known to be inside.
  bool IsPositionWithin(int32_t measure, int32_t position) const;
  bool CopyOrCut(int16_t mode);
  bool TakeRegions(bool selection);

  EREGION region_{};
  // 0 until the region is given a document: the host numbers its documents from 1, so a region
  // built empty belongs to none and is never the current document's.
  int16_t document_ = 0;
  int32_t clipToken_ = 0;
};
