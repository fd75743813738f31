// Every record type (tag) the system knows: its name, its value, what it holds and its key form.
// A tag is a 32-bit number passed by value as the first argument of every data-record call; most
// are four-character codes read from the most significant byte down, a few are not.
//
// KeyFormOf answers the key form of a tag, which the host keeps its records by; a tag not listed
// here is by item number and incidence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "boundary/recordkey.h"

namespace tags {

// A four-character code, its first character in the most significant byte: "SOMS" 0x534F4D53.
// The characters past the fourth do not count; a shorter code counts as ending in zeros.
constexpr uint32_t FourCharTag(std::string_view code) {
  uint32_t tag = 0;
  for (size_t i = 0; i < 4; ++i) {
    tag = tag << 8 | (i < code.size() ? static_cast<uint8_t>(code[i]) : 0u);
  }
  return tag;
}
// A code written out: exactly four characters.
constexpr uint32_t FourCharTag(const char (&code)[5]) {
  return FourCharTag(std::string_view(code, 4));
}

// ---- Entry details: entry number and incidence ---------------------------------------------
inline constexpr uint32_t kTuplet = 0x45035450;                 // a tuplet on an entry
inline constexpr uint32_t kArticulation = FourCharTag("edIM");  // an articulation on an entry

// ---- Cell details: staff, measure and incidence --------------------------------------------
inline constexpr uint32_t kMidiExpression = FourCharTag("dtME");  // a MIDI expression of a cell

// ---- Staff, measure and position -----------------------------------------------------------
inline constexpr uint32_t kStaffSpec = FourCharTag("SOSC");  // staff settings from a position on

// ---- By record number ----------------------------------------------------------------------
inline constexpr uint32_t kClefDef = FourCharTag("gbcf");         // a clef definition
inline constexpr uint32_t kRawText = FourCharTag("txbl");         // a raw text (of a text block)
inline constexpr uint32_t kExpressionText = FourCharTag("txxp");  // a text expression's raw text
// Preferences: every tag of the 'pf' prefix is by record number.
inline constexpr uint16_t kPreferencePrefix = 0x7066;           // 'pf'
inline constexpr uint32_t kTupletPrefs = FourCharTag("pfTP");   // the Default Tuplet Definition
inline constexpr uint32_t kGeneralPrefs = FourCharTag("pfgp");  // the general preferences

// ---- By item number and incidence (incidence 0 where the record has none) ------------------
inline constexpr uint32_t kMeasure = FourCharTag("SOMS");              // a measure by its number
inline constexpr uint32_t kStaff = FourCharTag("SOIS");                // a staff by its number
inline constexpr uint32_t kStaffSystemSpec = FourCharTag("SOSS");      // a staff system
inline constexpr uint32_t kStaffSystemSpecAlt = 0x4F025353;            // the same layout, older
inline constexpr uint32_t kTextBlock = FourCharTag("SOTX");            // a text block by number
inline constexpr uint32_t kMeasureNumberRegion = FourCharTag("SOMN");  // a measure number region
inline constexpr uint32_t kExpression = FourCharTag("SODY");           // an expression of a measure
inline constexpr uint32_t kTextExpressionDef = FourCharTag("SODT");    // a text expression def.
inline constexpr uint32_t kArticulationDef = 0x4F044958;               // an articulation definition
inline constexpr uint32_t kRecord4F096649 = 0x4F096649;  // 108 bytes; loads taken at their data
inline constexpr uint32_t kGraphicsHold = FourCharTag("SDGF");     // a graphics hold
inline constexpr uint32_t kShapeExpression = FourCharTag("otDO");  // a shape expression
inline constexpr uint32_t kRecordSOSD = FourCharTag("SOSD");  // 66 bytes, present where 'otSD' is
inline constexpr uint32_t kRecordOtSD = FourCharTag("otSD");  // the companion of 'SOSD'
// Staff lists of modes 1 to 4: list number and place in the list.
inline constexpr uint32_t kStaffListMode1 = FourCharTag("otDC");
inline constexpr uint32_t kStaffListMode2 = FourCharTag("otdc");
inline constexpr uint32_t kStaffListMode3 = FourCharTag("otIO");
inline constexpr uint32_t kStaffListMode4 = FourCharTag("otio");
// The host's source records of the mapped preferences: 'ot' and two characters, by item
// number and incidence.
inline constexpr uint16_t kSourcePrefix = 0x6F74;  // 'ot'

constexpr bool IsPreferenceTag(uint32_t tag) { return (tag >> 16) == kPreferencePrefix; }

// The key form of a tag.
constexpr recordkey::KeyForm KeyFormOf(uint32_t tag) {
  using recordkey::KeyForm;
  if (IsPreferenceTag(tag)) return KeyForm::Numbered;
  switch (tag) {
    case kTuplet:
    case kArticulation:
      return KeyForm::EntryIncidence;
    case kMidiExpression:
      return KeyForm::ItemPairIncidence;
    case kStaffSpec:
      return KeyForm::ItemPairPosition;
    case kClefDef:
    case kRawText:
    case kExpressionText:
      return KeyForm::Numbered;
    default:
      return KeyForm::ItemIncidence;
  }
}

}  // namespace tags
