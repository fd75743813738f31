#include "host/report/drawntuplets.h"

#include <algorithm>
#include <tuple>

#include "host/notation/tupletdisplay.h"
#include "host/report/tupletspots.h"

namespace finalehost::report {

namespace {

// Measure, staff (slot) and layer.
using Group = std::tuple<int32_t, int32_t, int32_t>;

struct RecordedTuplet {
  TupletKey key;
  TupletRatio shown;
};

int32_t LayerOfVoice(int32_t voice) { return voice < 1 ? 0 : (voice - 1) % kHostLayers + 1; }

bool SameRatio(const RecordedTuplet& recorded, const EngravedTuplet& drawn) {
  return drawn.num == 0 ||
         (drawn.num == recorded.shown.actual && drawn.numbase == recorded.shown.normal);
}

// Pairs the records of one group with its drawn tuplets (both in order), as DrawnTupletIds
// says.
void Pair(const std::vector<RecordedTuplet>& records,
          const std::vector<const EngravedTuplet*>& drawn, std::map<TupletKey, std::string>& ids) {
  if (records.size() == drawn.size()) {
    for (size_t i = 0; i < records.size(); ++i) ids[records[i].key] = drawn[i]->id;
    return;
  }
  size_t r = 0;
  size_t d = 0;
  while (r < records.size() && d < drawn.size()) {
    if (SameRatio(records[r], *drawn[d])) {
      ids[records[r++].key] = drawn[d++]->id;
    } else if (records.size() - r > drawn.size() - d) {
      ++r;  // a record the file does not show as a tuplet
    } else {
      ++d;
    }
  }
}

}  // namespace

std::map<TupletKey, std::string> DrawnTupletIds(const Document& document,
                                                const std::vector<EngravedTuplet>& engraved) {
  std::map<Group, std::vector<RecordedTuplet>> records;
  ForEachTupletSpot(document, [&](const TupletSpot& spot, const EDTTuplet2005& tuplet) {
    const TupletRatio stored = StoredTupletRatio(tuplet);
    records[{spot.measure, spot.slot, spot.layer}].push_back(
        {{spot.entry, spot.incidence}, stored.Held() ? stored : PlayedTupletRatio(tuplet)});
  });
  // The engraver's tuplets of each group, voice by voice, each voice's in their order.
  std::map<Group, std::vector<const EngravedTuplet*>> drawn;
  for (const EngravedTuplet& tuplet : engraved) {
    drawn[{tuplet.measure, tuplet.staff, LayerOfVoice(tuplet.voice)}].push_back(&tuplet);
  }
  for (auto& [group, tuplets] : drawn) {
    std::stable_sort(
        tuplets.begin(), tuplets.end(),
        [](const EngravedTuplet* a, const EngravedTuplet* b) { return a->voice < b->voice; });
  }
  std::map<TupletKey, std::string> ids;
  for (const auto& [group, recorded] : records) {
    const auto found = drawn.find(group);
    if (found != drawn.end()) Pair(recorded, found->second, ids);
  }
  return ids;
}

}  // namespace finalehost::report
