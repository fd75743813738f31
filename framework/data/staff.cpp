/*
 * Decodes a staff record's transposition word and follows its full-name number through a text
 * block and a raw text to a string. Both transposition getters test the same bit of the same word,
 * so interval and alteration come from one encoding. The staff spec differs in how it is loaded:
 * it builds a key from the entry's staff, measure and position, then loads by that key.
 */
#include "framework/data/staff.h"

#include "framework/data/string.h"
#include "framework/data/textblock.h"
#include "framework/entries/noteentry.h"

namespace {

// Bit 13 of the transposition chooses between its two encodings.
constexpr uint16_t kKeyTransposition = 0x2000;

// The `bits` wide field at `shift` of `word`, read as a two's-complement number.
int SignedField(uint16_t word, int shift, int bits) {
  const int value = (word >> shift) & ((1 << bits) - 1);
  // With 6 bits, 31 stays 31, 32 becomes -32 and 63 becomes -1.
  return value >= (1 << (bits - 1)) ? value - (1 << bits) : value;
}

}  // namespace

FCStaff::FCStaff() { dataBlock_ = record_; }

uint16_t FCStaff::GetFullNameTextBlock() const { return ReadU16(kFullNameOffset); }

int FCStaff::GetTransposeInterval() const {
  const uint16_t transposition = ReadU16(kTranspositionOffset);
  if (transposition == 0) return 0;
  // With bit 13 set the interval is the low 8 bits and the alteration bits 8 to 11; without it the
  // interval is bits 6 to 11 and the alteration bits 0 to 5.
  if ((transposition & kKeyTransposition) != 0) return SignedField(transposition, 0, 8);
  return SignedField(transposition, 6, 6);
}

int FCStaff::GetTransposeAlteration() const {
  const uint16_t transposition = ReadU16(kTranspositionOffset);
  if (transposition == 0) return 0;
  if ((transposition & kKeyTransposition) != 0) return SignedField(transposition, 8, 4);
  return SignedField(transposition, 0, 6);
}

FCString* FCStaff::CreateFullNameString() {
  FCTextBlock block;
  block.Load(GetFullNameTextBlock());  // a missing block leaves the defaults: no text
  return block.CreateRawTextString();
}

FCString* FCStaff::CreateTrimmedFullNameString() {
  FCString* name = CreateFullNameString();
  name->TrimEnigmaFontTags();
  return name;
}

bool FCCurrentStaffSpec::Load(FCNoteEntry* entry) {
  if (entry == nullptr) return false;
  dataKey_ = recordkey::ItemPairPositionKey(static_cast<uint16_t>(entry->GetStaff()),
                                            static_cast<uint16_t>(entry->GetMeasure()),
                                            entry->GetPosition());
  return LoadDataBlock();
}
