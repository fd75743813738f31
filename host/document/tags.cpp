#include "host/document/tags.h"

namespace finalehost {

namespace {

struct TagForm {
  uint32_t tag;
  KeyForm form;
};

// Add a row for every record type the host keeps under a key form other than item number and
// incidence.
constexpr TagForm kTagForms[] = {
    {kTagTuplet, KeyForm::EntryIncidence},
    {kTagArticulation, KeyForm::EntryIncidence},
    {0x67626366, KeyForm::Numbered},           // clef definitions
    {0x64744D45, KeyForm::ItemPairIncidence},  // MIDI expressions of a cell
    {0x7478626C, KeyForm::Numbered},           // raw texts
    {0x74787870, KeyForm::Numbered},           // raw texts of text expression definitions
    {0x534F5458, KeyForm::ItemIncidence},      // text blocks, one per item number
    {0x534F4D4E, KeyForm::ItemIncidence},      // measure number regions, one per item number
    {0x534F4459, KeyForm::ItemIncidence},      // expressions of a measure, by incidence
    {0x534F4454, KeyForm::ItemIncidence},      // text expression definitions, one per item
    {0x534F5343, KeyForm::ItemPairPosition},   // staff settings at a staff, measure and position
};

constexpr bool IsPreferenceTag(uint32_t tag) { return (tag >> 16) == 0x7066; }  // 'pf..'

}  // namespace

KeyForm TagKeyForm(uint32_t tag) {
  if (IsPreferenceTag(tag)) return KeyForm::Numbered;
  for (const TagForm& row : kTagForms) {
    if (row.tag == tag) return row.form;
  }
  return KeyForm::ItemIncidence;
}

}  // namespace finalehost
