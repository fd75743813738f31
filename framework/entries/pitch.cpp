// The pitch of a note in musical terms: its letter and alteration under the key of its measure,
// its place on the staff, its octave, and its name as text.
//
// A note's pitch is (displacement, raiseLower): diatonic steps from the key's tonic, and the
// alteration in semitones against the key signature. Letters count from A = 0 to G = 6.
#include <cstdint>

#include "framework/data/clefdef.h"
#include "framework/data/generalprefs.h"
#include "framework/data/keysignature.h"
#include "framework/data/measure.h"
#include "framework/data/staff.h"
#include "framework/data/string.h"
#include "framework/entries/note.h"
#include "framework/entries/noteentry.h"

namespace {

constexpr int kLetters = 7;
constexpr uint16_t kFirstNonStandardKey = 0x0200;

// Octave numbers above which, and below which, a name is not read.
constexpr int kHighestOctave = 15;
constexpr int kLowestOctave = -5;

int FloorDiv(int value, int divisor) {
  const int quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

int Letter(int steps) {
  const int letter = steps % kLetters;
  return letter < 0 ? letter + kLetters : letter;
}

// Keys whose tonic letter is A or B.
bool TonicBelowC(int root) { return root == 0 || root == 1; }

// The octave base of note names, from general preferences 1.
int OctaveBase() {
  FCGeneralPrefs prefs;
  prefs.Load(1);
  return prefs.CalcOctaveBase();
}

// The key of the entry's measure. A measure that does not load counts as C major.
class MeasureKey : public FCKeySignature {
 public:
  explicit MeasureKey(FCNoteEntry* entry) {
    FCMeasure measure;
    if (measure.Load(static_cast<uint16_t>(entry->GetMeasure()))) {
      SetKeyValue(measure.GetKeySignature()->GetKeyValue());
    }
  }
};

}  // namespace

char FCNote::CalcPitchChar() {
  if (entry_ == nullptr || entry_->IsRest()) return 0;
  const MeasureKey key(entry_);
  return static_cast<char>('A' + Letter(key.CalcScaleRootIndex() + GetDisplacement()));
}

int16_t FCNote::CalcPitchRaiseLower() {
  if (entry_ == nullptr || entry_->IsRest()) return 0;
  const MeasureKey key(entry_);
  if (key.GetKeyValue() >= kFirstNonStandardKey) return 0;
  const int letter = Letter(key.CalcScaleRootIndex() + GetDisplacement());
  // The letters the key signature alters in order: sharps F C G D A E B, flats B E A D G C F,
  // starting again after the seventh.
  int alteration = 0;
  if (key.CalcSharps() > 0) {
    for (int i = 0; i < key.CalcSharps(); ++i) {
      if ((5 + 4 * i) % kLetters == letter) ++alteration;
    }
  } else {
    for (int i = 0; i < key.CalcFlats(); ++i) {
      if ((1 + 3 * i) % kLetters == letter) --alteration;
    }
  }
  return static_cast<int16_t>(GetRaiseLower() + alteration);
}

int16_t FCNote::CalcActualDisplacement() {
  if (entry_ == nullptr) return 0;
  // Neither load is checked: a clef or staff setting that does not load adds 0.
  FCClefDef clef;
  if (EXENTRY* record = entry_->GetEntryRecord()) clef.Load(record->clefIndex);
  FCCurrentStaffSpec staff;
  staff.Load(entry_);
  const MeasureKey key(entry_);
  return static_cast<int16_t>(GetDisplacement() + clef.GetStaffOffset() +
                              staff.GetTransposeInterval() + key.CalcRootRelationAbsoluteIndex());
}

int16_t FCNote::GetOctave(FCKeySignature* key) {
  if (key == nullptr) return 0;
  const int root = key->CalcScaleRootIndex();
  // Diatonic steps above the C at or below the reference tonic.
  const int steps = GetDisplacement() + root - 2;
  // The tonic of an A or B key lies above that C, in the octave after it: one octave more than
  // for the other keys, so that names read by SetString (which places these keys one octave
  // lower) are written back unchanged.
  const int octave = FloorDiv(steps, kLetters) + OctaveBase() + (TonicBelowC(root) ? 5 : 4);
  return static_cast<int16_t>(octave);
}

void FCNote::GetString(FCString* string, FCKeySignature* key, bool doubleSharpX) {
  if (string == nullptr || key == nullptr) return;
  string->SetCString("");
  const int letter = Letter(GetDisplacement() + key->CalcScaleRootIndex());
  string->Append(static_cast<int16_t>('A' + letter));
  int signature = 0;
  if (key->IsFlatNote(letter)) signature = -1;
  if (key->IsSharpNote(letter)) signature = 1;
  const int accidentals = signature + GetRaiseLower();
  if (doubleSharpX && accidentals == 2) {
    string->Append("x");
  } else {
    for (int i = 0; i < accidentals; ++i) string->Append("#");
    for (int i = 0; i > accidentals; --i) string->Append("b");
  }
  string->AppendInteger(GetOctave(key));
}

bool FCNote::SetString(FCString* string, FCKeySignature* key) {
  if (string == nullptr || key == nullptr) return false;
  const int16_t first = string->GetItemAt(0);
  if (first < 'A' || first > 'G') return false;
  int accidentals = 0;
  int position = 1;
  const int16_t sign = string->GetItemAt(position);
  if (sign == '#' || sign == 'b') {
    for (; string->GetItemAt(position) == sign; ++position) accidentals += sign == '#' ? 1 : -1;
  } else if (sign == 'x') {
    accidentals = 2;
    ++position;
  }
  const int octave = string->GetInteger(position);
  if (octave > kHighestOctave || octave < kLowestOctave) return false;

  const int letter = first - 'A';
  const int root = key->CalcScaleRootIndex();
  int raiseLower = accidentals;
  if (key->IsFlatNote(letter)) raiseLower += 1;
  if (key->IsSharpNote(letter)) raiseLower -= 1;
  int displacement = kLetters * (octave - OctaveBase()) + letter - root - 28;
  if (TonicBelowC(root)) displacement -= kLetters;
  if (TonicBelowC(letter)) displacement += kLetters;
  SetDisplacement(static_cast<int16_t>(displacement));
  SetRaiseLower(static_cast<int16_t>(raiseLower));
  return true;
}
