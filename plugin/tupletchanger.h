// The three tuplet commands: one function, ApplyResetTuplets, run in one of three modes on the
// selected region, with the iteration handlers that do the work on each tuplet.
#pragma once

#include <cstdint>

#include "framework/data/iteratorhandler.h"

class FCMusicRegion;
class FCTuplet;
class FCTupletPrefs;
class FCUI;

// Counts the tuplets of a region and stops the walk at the second.
class FCOneTupletCounter : public FCIteratorHandler {
 public:
  bool Iterate(__FCBase* item) override;
  int32_t GetSeenCount() const { return seenCount_; }

 private:
  int32_t seenCount_ = 0;
};

// Resets a tuplet to the definition, copies it into the definition, or compares the two.
class FCTupletChanger : public FCIteratorHandler {
 public:
  enum TUPLETMODE : int32_t {
    TUPLETMODE_RESET = 0,
    TUPLETMODE_CHANGEDEFAULTS = 1,
    TUPLETMODE_COMPARE = 2,
  };

  FCTupletChanger(FCTupletPrefs* prefs, TUPLETMODE mode, bool copyPosition)
      : prefs_(prefs), copyPosition_(copyPosition), mode_(mode) {}

  // Acts on the browser's current tuplet by mode; goes on with every tuplet.
  bool Iterate(__FCBase* item) override;
  // Whether the tuplet equals the definition in every compared item; the two position words
  // take part only when asked.
  bool IsTupletMatched(FCTuplet* tuplet, bool comparePosition);

  int32_t GetTotalCount() const { return totalCount_; }
  int32_t GetDifferentCount() const { return differentCount_; }
  int32_t GetDifferentNoPositionCount() const { return differentNoPositionCount_; }

 private:
  FCTupletPrefs* prefs_;
  int32_t totalCount_ = 0;
  int32_t differentCount_ = 0;
  int32_t differentNoPositionCount_ = 0;
  bool copyPosition_;
  TUPLETMODE mode_;
};

// Runs one command on the region; everything it reports goes through `ui`.
void ApplyResetTuplets(FCMusicRegion* region, FCTupletChanger::TUPLETMODE mode, FCUI* ui);
