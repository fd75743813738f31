// FCString: the framework's string of signed 16-bit characters, with the conversions to and
// from the 8-bit text of the host and of Windows, and the host's text tags: commands that start
// with a caret and run to the next closing parenthesis ("^font(Times,4096)"); "^^" is a literal
// caret.
#pragma once

#include <cstdint>
#include <string>

#include "framework/data/base.h"

class FCStrings;
class FCFontInfo;

class FCString : public __FCBase {
 public:
  FCString() = default;
  // The string owns its arrays: copies are made with SetString.
  FCString(const FCString&) = delete;
  FCString& operator=(const FCString&) = delete;

  const char* ClassName() override { return "FCString"; }
  ~FCString() override;

  int32_t GetLength() const { return length_; }
  int32_t GetCapacity() const { return capacity_; }

  // ---- Setting and reading ---------------------------------------------------------------
  // A byte becomes the character of its value as a signed char (0x80-0xFF give -128 to -1).
  void SetCString(const char* text);
  // A zero-terminated 16-bit text, stored as it is.
  void SetUnicodeString(const int16_t* text);
  void SetString(FCString* other);
  // The low byte of each character and a terminating zero; valid until the next GetCString on
  // this string or its destruction.
  char* GetCString();
  // Copies the characters and a terminating 0 into `buffer` (length + 1 characters).
  void GetUnicodeString(int16_t* buffer) const;
  // 0 outside the string.
  int16_t GetItemAt(int index) const;
  bool IsCharacter(int index, int16_t c) const;
  // Whether the character at `index` is one of the set's (8-bit) characters.
  bool IsCharacter(int index, const char* set) const;

  // ---- Building --------------------------------------------------------------------------
  void Append(int16_t c);
  void Append(const char* text);
  void Append(FCString* other);
  // Inserts before `position`; a position beyond the end pads with zero characters.
  void Insert(const char* text, int position);
  void SetInteger(int value);
  void AppendInteger(int value);
  // The integer atoi reads from the 8-bit form at `position`; 0 beyond the end.
  int GetInteger(int position);

  // ---- Comparing (on the 8-bit form, as strcmp and strncmp see it) -----------------------
  bool IsEqual(const char* text);
  bool IsEqual(FCString* other);
  bool StartsWith(const char* text);
  // Whether the other string's characters occur as one run in this one.
  bool Contains(FCString* other) const;

  // ---- Text tags -------------------------------------------------------------------------
  // Removes every tag and unescapes "^^"; true when there was a tag.
  bool TrimEnigmaTags();
  // Removes the font, size and effects tags only; true when one was removed.
  bool TrimEnigmaFontTags();
  // A new collection (the caller's) with one string per tag, caret to closing parenthesis.
  FCStrings* CreateEnigmaStrings();
  // For a string that is one tag: a new collection (the caller's) with the tag's parts, split
  // at ',', '(' and ')'; null when the string is no tag.
  FCStrings* CreateEnigmaComponents();
  // A new font description (the caller's) with what is in force at the end of the text.
  FCFontInfo* CreateLastFontInfo();

  // ---- Resources -------------------------------------------------------------------------
  // String resource `id` of `module` (null: the module of the last call that named one);
  // false, with the text "Resource String Error", when there is none.
  bool LoadResource(int id, const char* module);

 private:
  // Room for `needed` characters, keeping the characters in use.
  void Require(int32_t needed);
  // Replaces the content with `count` characters; none releases the array.
  void Assign(const int16_t* characters, int32_t count);
  // Appends `count` characters; `characters` must not point into this string.
  void AppendCharacters(const int16_t* characters, int32_t count);
  // The 8-bit form, without replacing the one GetCString handed out.
  std::string EightBitForm() const;

  int32_t length_ = 0;
  int32_t capacity_ = 0;
  int16_t* chars_ = nullptr;
  char* cString_ = nullptr;

  // The module whose string resources LoadResource reads, kept across calls.
  static void* ResInstance;
};
