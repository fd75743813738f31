#include "plugin/tupletprefs.h"

#include <cstddef>

#include "framework/entries/tupletstyles.h"
#include "boundary/records.h"

namespace {

constexpr int kOptionFlags = offsetof(EDTTuplet2005, optionFlags);

}  // namespace

void FCTupletPrefs::SetAlwaysFlat(bool state) {
  SetFlagU16(kOptionFlags, tupletbits::kAlwaysFlat, state);
}
void FCTupletPrefs::SetBracketFullDuration(bool state) {
  SetFlagU16(kOptionFlags, tupletbits::kBracketFullDuration, state);
}
void FCTupletPrefs::SetCenterUsingDuration(bool state) {
  SetFlagU16(kOptionFlags, tupletbits::kCenterUsingDuration, state);
}
void FCTupletPrefs::SetAvoidStaff(bool state) {
  SetFlagU16(kOptionFlags, tupletbits::kAvoidStaff, state);
}

void FCTupletPrefs::CopyFromTuplet(FCTuplet* tuplet, bool copyPosition) {
  const EDTTuplet2005& source = tuplet->Record();
  Change([&](EDTTuplet2005& definition) {
    tupletstyles::CarryDefinition(source, definition, copyPosition);
  });
}

void FCTupletPrefs::ChangeTuplet(FCTuplet* tuplet, bool copyPosition) {
  const EDTTuplet2005& definition = Record();
  // The flags carried depend on the definition's two flag words alone: worked out again only
  // when they are not the ones of the last tuplet.
  if (!carriedKnown_ || definition.styleFlags != carriedFrom_.styleFlags ||
      definition.optionFlags != carriedFrom_.optionFlags) {
    carriedFrom_.styleFlags = definition.styleFlags;
    carriedFrom_.optionFlags = definition.optionFlags;
    carried_ = tupletstyles::CarriedFlagsOf(definition);
    carriedKnown_ = true;
  }
  // The tuplet and the definition are two objects, so the records never overlap.
  tupletstyles::CarryDefinition(definition, carried_, tuplet->EditRecord(), copyPosition);
}
