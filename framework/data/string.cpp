/*
 * Keeps text in an owned array of 16-bit characters with a separate length and no terminator.
 * Content is replaced through Assign or extended through AppendCharacters, which both get their
 * room from Require; TrimEnigmaTags instead shortens the array's content in place. Equality,
 * prefix tests and number parsing work on a temporary 8-bit form, so the pointer GetCString handed
 * out stays valid. The tag methods build on each other: CreateLastFontInfo takes the tags from
 * CreateEnigmaStrings and splits each with CreateEnigmaComponents.
 */
#include "framework/data/string.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/data/fontinfo.h"
#include "framework/data/strings.h"
#include "platform/platform.h"

void* FCString::ResInstance = nullptr;

namespace {

constexpr int32_t kGrowthStep = 10;
constexpr int16_t kCaret = '^';
constexpr int16_t kTagEnd = ')';
constexpr int kResourceBuffer = 500;

// The step through signed char makes the result the same whether plain char is signed or not: byte
// 0xE9 becomes -23.
int16_t Widen(char byte) { return static_cast<int16_t>(static_cast<signed char>(byte)); }

std::vector<int16_t> Widened(const char* text) {
  std::vector<int16_t> characters;
  if (text == nullptr) return characters;
  for (; *text != '\0'; ++text) characters.push_back(Widen(*text));
  return characters;
}

// Whether the characters begin with the 8-bit text.
bool HasPrefix(const std::vector<int16_t>& characters, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (characters.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (characters[i] != Widen(prefix[i])) return false;
  }
  return true;
}

// Tests the beginning of the tag only, and case counts: "^size(12)" matches, "^Size(12)" does not.
bool IsFontTag(const std::vector<int16_t>& tag) {
  // "^font" covers "^fontMus", "^fontTxt" and "^fontNum".
  for (const char* prefix : {"^font", "^Font", "^nfx", "^size"}) {
    if (HasPrefix(tag, prefix)) return true;
  }
  return false;
}

}  // namespace

FCString::~FCString() {
  delete[] chars_;
  delete[] cString_;
}

void FCString::Require(int32_t needed) {
  // Strictly greater, so a string in use has at least one spare slot: 10 characters do not fit a
  // capacity of 10.
  if (capacity_ > needed) return;
  // Rounds to the next multiple of 10 above `needed`: 9 gives 10, 10 gives 20.
  const int32_t grown = (needed + kGrowthStep) / kGrowthStep * kGrowthStep;
  auto* characters = new int16_t[static_cast<size_t>(grown)];
  std::copy(chars_, chars_ + length_, characters);
  delete[] chars_;
  chars_ = characters;
  capacity_ = grown;
}

void FCString::Assign(const int16_t* characters, int32_t count) {
  if (count <= 0) {
    delete[] chars_;
    // The capacity goes to 0 together with the array, so that the next Require allocates a new
    // one.
    chars_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    return;
  }
  // With the length at 0, Require carries no old characters over when it grows. `characters` must
  // not point into chars_, which Require may delete before the copy.
  length_ = 0;
  Require(count);
  std::copy(characters, characters + count, chars_);
  length_ = count;
}

void FCString::AppendCharacters(const int16_t* characters, int32_t count) {
  if (count <= 0) return;
  Require(length_ + count);
  std::copy(characters, characters + count, chars_ + length_);
  length_ += count;
}

std::string FCString::EightBitForm() const {
  std::string form(static_cast<size_t>(length_), '\0');
  // The cast keeps the low byte, so 0x20AC becomes 0xAC. A character such as 0x0100 becomes a zero
  // byte, at which strcmp and atoi stop.
  for (int32_t i = 0; i < length_; ++i) form[static_cast<size_t>(i)] = static_cast<char>(chars_[i]);
  return form;
}

// ---- Setting and reading ---------------------------------------------------------------------

void FCString::SetCString(const char* text) {
  const std::vector<int16_t> characters = Widened(text);
  Assign(characters.data(), static_cast<int32_t>(characters.size()));
}

void FCString::SetUnicodeString(const int16_t* text) {
  int32_t count = 0;
  if (text != nullptr) {
    while (text[count] != 0) ++count;
  }
  Assign(text, count);
}

void FCString::SetString(FCString* other) {
  if (other == this) return;
  if (other == nullptr) {
    Assign(nullptr, 0);
    return;
  }
  Assign(other->chars_, other->length_);
}

char* FCString::GetCString() {
  delete[] cString_;
  cString_ = new char[static_cast<size_t>(length_) + 1];
  const std::string form = EightBitForm();
  std::memcpy(cString_, form.data(), form.size());
  cString_[length_] = '\0';
  return cString_;
}

void FCString::GetUnicodeString(int16_t* buffer) const {
  if (buffer == nullptr) return;
  std::copy(chars_, chars_ + length_, buffer);
  buffer[length_] = 0;
}

int16_t FCString::GetItemAt(int index) const {
  if (index < 0 || index >= length_) return 0;
  return chars_[index];
}

bool FCString::IsCharacter(int index, int16_t c) const {
  // Checks the range itself: GetItemAt answers 0 outside the string, which would wrongly match a
  // `c` of 0.
  return index >= 0 && index < length_ && chars_[index] == c;
}

bool FCString::IsCharacter(int index, const char* set) const {
  if (index < 0 || index >= length_ || set == nullptr) return false;
  for (; *set != '\0'; ++set) {
    if (chars_[index] == Widen(*set)) return true;
  }
  return false;
}

// ---- Building --------------------------------------------------------------------------------

void FCString::Append(int16_t c) { AppendCharacters(&c, 1); }

void FCString::Append(const char* text) {
  const std::vector<int16_t> characters = Widened(text);
  AppendCharacters(characters.data(), static_cast<int32_t>(characters.size()));
}

void FCString::Append(FCString* other) {
  if (other == nullptr) return;
  // Appending the string to itself works on a copy of its characters.
  const std::vector<int16_t> characters(other->chars_, other->chars_ + other->length_);
  AppendCharacters(characters.data(), static_cast<int32_t>(characters.size()));
}

void FCString::Insert(const char* text, int position) {
  // A negative position inserts at the front rather than reading before the array.
  position = std::max(position, 0);
  std::vector<int16_t> result;
  // GetItemAt gives 0 past the end, which makes the padding: "X" inserted at 4 into "ab" gives a,
  // b, 0, 0, X, and the last loop has nothing left to copy.
  for (int i = 0; i < position; ++i) result.push_back(GetItemAt(i));
  const std::vector<int16_t> inserted = Widened(text);
  result.insert(result.end(), inserted.begin(), inserted.end());
  for (int i = position; i < length_; ++i) result.push_back(chars_[i]);
  Assign(result.data(), static_cast<int32_t>(result.size()));
}

void FCString::SetInteger(int value) {
  Assign(nullptr, 0);
  AppendInteger(value);
}

void FCString::AppendInteger(int value) {
  // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  Append(digits);
}

int FCString::GetInteger(int position) {
  // A negative position is not read from: it answers 0.
  if (position < 0 || position > length_) return 0;
  // A position equal to the length lands on the terminating zero and gives 0. For "Font12",
  // position 4 gives 12.
  return std::atoi(EightBitForm().c_str() + position);
}

// ---- Comparing -------------------------------------------------------------------------------

bool FCString::IsEqual(const char* text) {
  // High bytes do not count: a character 0x0141 equals "A".
  return text != nullptr && std::strcmp(EightBitForm().c_str(), text) == 0;
}

bool FCString::IsEqual(FCString* other) {
  return other != nullptr &&
         std::strcmp(EightBitForm().c_str(), other->EightBitForm().c_str()) == 0;
}

bool FCString::StartsWith(const char* text) {
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  if (static_cast<size_t>(length_) < length) return false;
  return std::strncmp(EightBitForm().c_str(), text, length) == 0;
}

bool FCString::Contains(FCString* other) const {
  if (other == nullptr) return false;
  // Answered here because with both strings empty the search would return its end, which reads as
  // no match. Unlike IsEqual, the search compares whole 16-bit characters.
  if (other->length_ == 0) return true;
  return std::search(chars_, chars_ + length_, other->chars_, other->chars_ + other->length_) !=
         chars_ + length_;
}

// ---- Text tags -------------------------------------------------------------------------------

bool FCString::TrimEnigmaTags() {
  bool found = false;
  bool inTag = false;
  // `kept` never passes `i`, so each write lands on a character already read. "a^^b^size(12)c"
  // becomes "a^bc"; a tag without a closing parenthesis takes the rest of the text with it.
  int32_t kept = 0;
  for (int32_t i = 0; i < length_; ++i) {
    const int16_t c = chars_[i];
    if (inTag) {
      inTag = c != kTagEnd;
    } else if (c != kCaret) {
      chars_[kept++] = c;
    } else if (i + 1 < length_ && chars_[i + 1] == kCaret) {
      chars_[kept++] = kCaret;
      ++i;
    } else {
      inTag = true;
      found = true;
    }
  }
  length_ = kept;
  return found;
}

bool FCString::TrimEnigmaFontTags() {
  bool removed = false;
  bool inTag = false;
  std::vector<int16_t> result;
  // A tag is gathered here up to its closing parenthesis, since only then is it either dropped or
  // copied whole: "^size(12)A^x(0)" becomes "A^x(0)".
  std::vector<int16_t> tag;
  for (int32_t i = 0; i < length_; ++i) {
    const int16_t c = chars_[i];
    if (inTag) {
      tag.push_back(c);
      if (c != kTagEnd) continue;
      inTag = false;
      if (IsFontTag(tag)) {
        removed = true;
      } else {
        result.insert(result.end(), tag.begin(), tag.end());
      }
    } else if (c != kCaret) {
      result.push_back(c);
    } else if (i + 1 < length_ && chars_[i + 1] == kCaret) {
      result.push_back(kCaret);  // the escaped caret comes out unescaped
      ++i;
    } else {
      inTag = true;
      tag.assign(1, kCaret);
    }
  }
  // A tag still open at the end is dropped.
  Assign(result.data(), static_cast<int32_t>(result.size()));
  // Neither an unescaped caret nor a tag dropped for want of its parenthesis counts as removed.
  return removed;
}

FCStrings* FCString::CreateEnigmaStrings() {
  auto* tags = new FCStrings;
  FCString* current = nullptr;
  for (int32_t i = 0; i < length_; ++i) {
    const int16_t c = chars_[i];
    if (current != nullptr) {
      current->Append(c);
      if (c == kTagEnd) current = nullptr;
    } else if (c == kCaret) {
      if (i + 1 < length_ && chars_[i + 1] == kCaret) {
        // Steps over the second caret, which would otherwise open a tag.
        ++i;
        continue;
      }
      current = new FCString;
      current->Append(kCaret);
      // Added when the tag opens, not when it closes, so a tag cut off by the end of the text is
      // in the collection too. The collection owns the string; `current` goes on filling it.
      tags->Add(current);
    }
  }
  return tags;
}

FCStrings* FCString::CreateEnigmaComponents() {
  // A lone caret is no tag here, while "^)" gives an empty collection rather than null.
  if (length_ <= 1 || chars_[0] != kCaret) return nullptr;
  auto* parts = new FCStrings;
  FCString* current = nullptr;
  for (int32_t i = 1; i < length_; ++i) {
    const int16_t c = chars_[i];
    if (c == ',' || c == '(' || c == kTagEnd) {
      current = nullptr;
      continue;
    }
    // A part starts at its first character, so separators in a row make no empty part:
    // "^font(Times,4096)" gives "font", "Times", "4096", and "^font(,5)" gives "font", "5".
    if (current == nullptr) {
      current = new FCString;
      parts->Add(current);
    }
    current->Append(c);
  }
  return parts;
}

FCFontInfo* FCString::CreateLastFontInfo() {
  auto* info = new FCFontInfo;
  // These values stand for whatever no tag sets. The tags are applied in text order, so the last
  // of each kind wins.
  info->SetName("Times New Roman");
  info->SetSize(12);
  info->SetEffects(0);
  FCStrings* tags = CreateEnigmaStrings();
  for (int index = 0; index < tags->GetCount(); ++index) {
    auto* tag = static_cast<FCString*>(tags->GetItemAt(index));
    FCStrings* parts = tag->CreateEnigmaComponents();
    // A caret that ends the text comes as a tag of one character, which has no parts.
    if (parts == nullptr) continue;
    auto* command = static_cast<FCString*>(parts->GetItemAt(0));
    auto* value = static_cast<FCString*>(parts->GetItemAt(1));
    if (command != nullptr && value != nullptr) {
      if (command->IsEqual("font") || command->IsEqual("fontMus") ||
          command->IsEqual("fontTxt") || command->IsEqual("fontNum")) {
        // A value such as "Font12" gives the font by number: GetInteger(4) reads the 12 behind the
        // four letters.
        if (value->StartsWith("Font")) {
          info->SetNameByID(static_cast<int16_t>(value->GetInteger(4)));
        } else {
          info->SetName(value->EightBitForm().c_str());
        }
      } else if (command->IsEqual("nfx")) {
        info->SetEffects(static_cast<uint16_t>(value->GetInteger(0)));
      } else if (command->IsEqual("size")) {
        info->SetSize(static_cast<int16_t>(value->GetInteger(0)));
      }
    }
    delete parts;
  }
  delete tags;
  return info;
}

// ---- Resources -------------------------------------------------------------------------------

bool FCString::LoadResource(int id, const char* module) {
  // The module is shared by all strings, so naming one here also changes where a later call with
  // null looks, on whichever string it is made.
  if (module != nullptr) ResInstance = platform::FindLoadedModule(module);
  char buffer[kResourceBuffer] = {};
  const int32_t loaded =
      platform::LoadModuleString(ResInstance, static_cast<uint32_t>(id), buffer, kResourceBuffer);
  if (loaded <= 0) {
    SetCString("Resource String Error");
    return false;
  }
  SetCString(buffer);
  return true;
}
