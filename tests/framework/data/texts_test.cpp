// Raw texts and text blocks against the substitute host: the size queries and loads of a raw
// text, creating texts, and reading a text block's text.
#include <memory>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "framework/data/rawtext.h"
#include "framework/data/string.h"
#include "framework/data/textblock.h"
#include "tests/framework/liveblocks.h"
#include "tests/framework/testrecords.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::ItemKey;
using finalehost::RecordBytes;
using finalehost::RecordKey;

// Copies by the string's length and not up to a zero, so Chars(std::string("Hello", 6)) keeps the
// terminator as its sixth byte.
RecordBytes Chars(const std::string& text) { return RecordBytes(text.begin(), text.end()); }

// Takes ownership of the string and deletes it on return. The result is a std::string copy, made
// before the FCString and its buffer go.
std::string TextOf(FCString* string) {
  std::unique_ptr<FCString> owned(string);
  return owned->GetCString();
}

class TextsTest : public testsupport::HostFixture {};

TEST_F(TextsTest, ClassNames) {
  FCRawText raw;
  FCTextBlock block;
  EXPECT_STREQ(raw.ClassName(), "FCRawText");
  EXPECT_STREQ(block.ClassName(), "FCTextBlock");
}

// Every call of a raw text uses its custom tag when it has one. A load asks the size twice (for
// the block and for the capacity), then loads that many bytes.
TEST_F(TextsTest, RawTextLoadAsksTheSizeThenLoadsUnderItsTag) {
  for (uint32_t customTag : {0u, tags::kExpressionText}) {
    SCOPED_TRACE(customTag);
    // Each pass needs an empty host, since both passes store records under the same two tags and
    // the same number.
    Host().Reset();
    const uint32_t tag = customTag != 0 ? customTag : tags::kRawText;
    PutRecord(tag, ItemKey(3), Chars(std::string("Hello", 6)));
    // The sum of both tags less the one in use is the other one. It holds a different text under
    // the same number, so a load under the wrong tag would return "Other".
    PutRecord(tags::kRawText + tags::kExpressionText - tag, ItemKey(3),
              Chars(std::string("Other", 6)));
    FCRawText raw;
    raw.SetCustomTag(customTag);
    Host().LogCalls(true);
    ASSERT_TRUE(raw.Load(3));

    const auto& calls = Host().DataRecordCalls();
    ASSERT_EQ(calls.size(), 3u);
    // Calls 0 and 1 pass no block and size 0; call 2 passes a block of 6 bytes, five letters and
    // the zero.
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].entry, "FX_LoadEData");
      EXPECT_EQ(calls[i].tag, tag);
      EXPECT_EQ(calls[i].key, ItemKey(3));
      EXPECT_EQ(calls[i].version, FINALE_FRAMEWORK_VERSION);
      EXPECT_EQ(calls[i].withBlock, i == 2);
      EXPECT_EQ(calls[i].size, i == 2 ? 6 : 0);
    }
    EXPECT_EQ(raw.GetDataSize(), 6);
    EXPECT_EQ(TextOf(raw.CreateString()), "Hello");

    // The temporary unique_ptr lives until the end of the statement, so the string outlasts
    // SetText and is then deleted.
    raw.SetText(std::unique_ptr<FCString>(raw.CreateString()).get());
    ASSERT_TRUE(raw.SaveNew());
    EXPECT_EQ(Host().DataRecordCalls().back().entry, "FX_CreateEData");
    EXPECT_EQ(Host().DataRecordCalls().back().tag, tag);
  }
}

// After a failed load CreateString still returns a string, an empty one, which the caller must
// delete. SaveNew is refused before the host is called, because there is no data to write.
TEST_F(TextsTest, MissingRawTextLoadsNothing) {
  FCRawText raw;
  EXPECT_FALSE(raw.Load(9));
  EXPECT_EQ(raw.GetDataSize(), 0);
  EXPECT_EQ(TextOf(raw.CreateString()), "");
  EXPECT_FALSE(raw.SaveNew());
  EXPECT_EQ(Host().CallCount("FX_CreateEData"), 0u);
}

// A host record without its terminating zero is read up to the end of the block only.
TEST_F(TextsTest, UnterminatedRawTextEndsWithTheBlock) {
  PutRecord(tags::kRawText, ItemKey(2), Chars("abc"));
  FCRawText raw;
  ASSERT_TRUE(raw.Load(2));
  EXPECT_EQ(TextOf(raw.CreateString()), "abc");
}

// A raw text owns one heap block at a time: the one its last SetText made, released with it.
TEST_F(TextsTest, SetTextTwiceReleasesTheFirstBlockAndTheTextReleasesTheLast) {
  FCString first;
  first.SetCString("Piccolo");
  FCString second;
  second.SetCString("Flute");
  // Both strings make their 8-bit copies now, before the count starts; otherwise those blocks
  // would be added to the ones of the raw text.
  first.GetCString();
  second.GetCString();
  const frameworktests::LiveBlocks blocks;
  {
    FCRawText raw;
    raw.SetText(&first);
    EXPECT_EQ(blocks.Added(), 1);
    raw.SetText(&second);
    EXPECT_EQ(blocks.Added(), 1);
    raw.SetText(&second);
    EXPECT_EQ(blocks.Added(), 1);
  }
  EXPECT_EQ(blocks.Added(), 0);
}

// The size includes the terminating zero, so the empty text takes 1 byte and the four characters
// ending in 0xE9 take 5.
TEST_F(TextsTest, SetTextMakesATerminatedCopy) {
  struct Case {
    std::string text;
  };
  const Case cases[] = {{""}, {"Flute"}, {"Caf\xE9"}};
  for (const Case& c : cases) {
    Host().Reset();
    FCRawText raw;
    FCString first;
    first.SetCString("something longer than the text");
    raw.SetText(&first);
    FCString text;
    text.SetCString(c.text.c_str());
    text.GetCString();  // the string's own 8-bit copy, made before the count
    const frameworktests::LiveBlocks blocks;
    raw.SetText(&text);
    EXPECT_EQ(blocks.Added(), 0) << "the first block is released for the second";
    ASSERT_EQ(raw.GetDataSize(), static_cast<int32_t>(c.text.size()) + 1);
    EXPECT_EQ(TextOf(raw.CreateString()), c.text);

    Host().LogCalls(true);
    ASSERT_TRUE(raw.SaveNew());
    const auto& call = Host().DataRecordCalls().at(0);
    EXPECT_EQ(call.entry, "FX_CreateEData");
    EXPECT_EQ(call.tag, tags::kRawText);
    // The create call goes out under number 0xFFFF as a placeholder. The number the record really
    // gets is read from the raw text afterwards.
    EXPECT_EQ(call.key[0], 0xFF);
    EXPECT_EQ(call.key[1], 0xFF);
    EXPECT_EQ(call.size, static_cast<int32_t>(c.text.size()) + 1);
    RecordBytes stored = Chars(c.text);
    stored.push_back(0);
    EXPECT_EQ(*FindRecord(tags::kRawText, ItemKey(static_cast<uint16_t>(raw.GetNumber()))), stored);
  }
}

TEST_F(TextsTest, NewRawTextsGetAPositiveNumber) {
  // As an unsigned key -5 is 65531, above 3. Counting on from that highest key would give another
  // negative number, so the new text has to follow the highest positive one: 3 + 1 = 4.
  PutRecord(tags::kRawText, ItemKey(static_cast<uint16_t>(-5)), Chars(std::string("neg", 4)));
  PutRecord(tags::kRawText, ItemKey(3), Chars(std::string("three", 6)));
  FCRawText raw;
  FCString text;
  text.SetCString("new");
  raw.SetText(&text);
  ASSERT_TRUE(raw.SaveNew());
  EXPECT_EQ(raw.GetNumber(), 4);
}

TEST_F(TextsTest, SaveAsReplacesTheNamedRawText) {
  PutRecord(tags::kRawText, ItemKey(1), Chars(std::string("old", 4)));
  FCRawText raw;
  FCString text;
  text.SetCString("newer");
  raw.SetText(&text);
  ASSERT_TRUE(raw.SaveAs(1));
  EXPECT_EQ(*FindRecord(tags::kRawText, ItemKey(1)), Chars(std::string("newer", 6)));
  EXPECT_FALSE(raw.SaveAs(2));  // saving never creates
}

// With numbers 0, 2 and 5 the first text is 2. A document that holds only number 0 answers like an
// empty one.
TEST_F(TextsTest, RawTextLoadFirstSkipsNumberZero) {
  struct Case {
    std::vector<int16_t> numbers;
    bool found;
    int16_t first;
  };
  const Case cases[] = {{{0, 2, 5}, true, 2}, {{0}, false, 0}, {{}, false, 0}};
  for (const Case& c : cases) {
    Host().Reset();
    for (int16_t number : c.numbers) {
      PutRecord(tags::kRawText, ItemKey(static_cast<uint16_t>(number)), Chars(std::string("t", 2)));
    }
    FCRawText raw;
    EXPECT_EQ(raw.LoadFirst(), c.found);
    if (c.found) {
      EXPECT_EQ(raw.GetNumber(), c.first);
    }
  }
}

// Both calls return null even for a loaded text, so code that clones records through the base
// class must check the result.
TEST_F(TextsTest, RawTextsOfferNoClone) {
  PutRecord(tags::kRawText, ItemKey(1), Chars(std::string("x", 2)));
  FCRawText raw;
  ASSERT_TRUE(raw.Load(1));
  EXPECT_EQ(raw.CreateObject(), nullptr);
  EXPECT_EQ(raw.CreateClone(), nullptr);
}

// A new text as the text-expression definitions write one: a raw text under its own tag, then
// a new text block naming it.
TEST_F(TextsTest, NewTextBlockNamesItsRawText) {
  // Number 1 is taken in advance, so the new block has to become number 2.
  PutRecord(tags::kTextBlock, ItemKey(1), RecordBytes(26, 0));
  FCRawText raw;
  raw.SetCustomTag(tags::kExpressionText);
  FCString text;
  text.SetCString("Allegro");
  raw.SetText(&text);
  ASSERT_TRUE(raw.SaveNew());

  FCTextBlock prototype;
  // The new block comes from CreateObject with some fields already filled: the 100 and the flags
  // expected below are not set here.
  std::unique_ptr<__FCBaseData> created(prototype.CreateObject());
  auto* block = static_cast<FCTextBlock*>(created.get());
  block->SetRawTextNumber(raw.GetNumber());
  block->SetRawTextTagLow(0x7870);
  // Logging starts after the raw text is saved, so the first logged call is the one that creates
  // the text block.
  Host().LogCalls(true);
  ASSERT_TRUE(block->SaveNew());
  EXPECT_EQ(block->GetItemNo(), 2);

  const auto& call = Host().DataRecordCalls().at(0);
  EXPECT_EQ(call.entry, "FX_CreateEData");
  EXPECT_EQ(call.tag, tags::kTextBlock);
  EXPECT_EQ(call.size, 26);
  EXPECT_EQ(call.version, FINALE_FRAMEWORK_VERSION);
  RecordBytes expected(26, 0);
  expected[0] = static_cast<uint8_t>(raw.GetNumber());  // raw text number
  expected[8] = 100;                                     // 100 in a new text block
  expected[14] = 0x08;                                   // flags 0x1A08
  expected[15] = 0x1A;
  expected[24] = 0x70;  // low half of the raw text's tag
  expected[25] = 0x78;
  EXPECT_EQ(*FindRecord(tags::kTextBlock, ItemKey(2)), expected);
}

// Text 5 exists only under the expression tag, and these blocks leave their tag bytes at zero, so
// it counts as missing just like text 6. A missing text gives an empty string and not null, and
// the caller owns the string in each case.
TEST_F(TextsTest, CreateRawTextString) {
  PutRecord(tags::kRawText, ItemKey(4), Chars(std::string("Violin", 7)));
  PutRecord(tags::kExpressionText, ItemKey(5), Chars(std::string("Other tag", 10)));
  struct Case {
    int16_t rawTextNumber;
    const char* text;
  };
  const Case cases[] = {{4, "Violin"}, {5, ""}, {6, ""}};
  for (const Case& c : cases) {
    RecordBytes record(26, 0);
    record[0] = static_cast<uint8_t>(c.rawTextNumber);
    PutRecord(tags::kTextBlock, ItemKey(1), record);
    FCTextBlock block;
    ASSERT_TRUE(block.Load(1));
    FCString* string = block.CreateRawTextString();
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(TextOf(string), c.text) << c.rawTextNumber;
  }
}

TEST_F(TextsTest, TextBlockCloneHoldsItsOwnCopy) {
  RecordBytes record(26, 0);
  record[0] = 9;
  // The last byte of the record is set so that a copy that stopped short of 26 bytes would fail
  // the comparison at the end.
  record[25] = 0x55;
  PutRecord(tags::kTextBlock, ItemKey(3), record);
  FCTextBlock block;
  ASSERT_TRUE(block.Load(3));
  std::unique_ptr<__FCBaseData> clone(block.CreateClone());
  auto* copy = static_cast<FCTextBlock*>(clone.get());
  EXPECT_EQ(copy->GetDataSize(), 26);
  EXPECT_EQ(copy->GetItemNo(), 3);
  // Changing the source after cloning shows that the two share no block: the copy must still name
  // raw text 9.
  block.SetRawTextNumber(1);
  EXPECT_EQ(copy->GetRawTextNumber(), 9);
  const auto* bytes = static_cast<const uint8_t*>(copy->GetDataBlock());
  EXPECT_EQ(RecordBytes(bytes, bytes + 26), record);
}

}  // namespace
