// The version the host sees for each record type and block size, and the developer warnings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "boundary/tags.h"
#include "host/host.h"
#include "hostcall/finalepdk.h"
#include "testhost.h"

namespace hostcalltest {
namespace {

constexpr char kGfholdWarning[] =
    "Warning to plug-in developer: EDTGfhold2004 used with wrong version parameter";
constexpr char kTextBlockWarning[] =
    "Warning to plug-in developer: EDTTextBlock2004 used with wrong version parameter";
constexpr char kShapeWarning[] =
    "Warning to plug-in developer: EDTShapeExpression2004 used with wrong version parameter";

// The warning defaults to null, so a row of four values expects the host to receive no message.
// The size is signed because the calls under test take it that way.
struct Case {
  uint32_t tag;
  int32_t size;
  uint32_t version;
  uint32_t hostVersion;
  const char* warning = nullptr;
};

// In each row the host's version depends on tag, size and caller's version together. For example,
// a 26-byte kMeasure with 0x09FFFFFF is raised to 0x0A000000, while 0x0F000200 is already in range
// and passes. A size without a layout, such as 25, leaves 0x08000000 as it is.
const Case kCases[] = {
    // 'SOMS': 26 bytes from 0x0A000000 on, 24 bytes is 0x09000000 only.
    {tags::kMeasure, 26, 0x0F000200, 0x0F000200},
    {tags::kMeasure, 26, 0x08000000, 0x0A000000},
    {tags::kMeasure, 26, 0x09FFFFFF, 0x0A000000},
    {tags::kMeasure, 26, 0x0A000000, 0x0A000000},
    {tags::kMeasure, 24, 0x0F000200, 0x09000000},
    {tags::kMeasure, 25, 0x08000000, 0x08000000},
    // 'SOSS' and 0x4F025353 share their layouts.
    {tags::kStaffSystemSpec, 28, 0x09FFFFFF, 0x0A000000},
    {tags::kStaffSystemSpecAlt, 28, 0x05000000, 0x0A000000},
    {tags::kStaffSystemSpec, 24, 0x05000000, 0x06000000},
    {tags::kStaffSystemSpecAlt, 24, 0x05FFFFFF, 0x06000000},
    {tags::kStaffSystemSpec, 24, 0x0F000200, 0x0F000200},
    {tags::kStaffSystemSpec, 22, 0x0F000200, 0x05000000},
    {tags::kStaffSystemSpecAlt, 22, 0x01000000, 0x05000000},
    // 'SOIS': two old layouts of one version each; the current 114 bytes pass.
    {tags::kStaff, 66, 0x0F000000, 0x05000000},
    {tags::kStaff, 102, 0x01000000, 0x08000000},
    {tags::kStaff, 114, 0x0F000000, 0x0F000000},
    // 'SDGF', 'SOTX', 'otDO': the old layout is lowered; the new one with an old version warns.
    {tags::kGraphicsHold, 12, 0x08000001, 0x08000000},
    {tags::kGraphicsHold, 12, 0x08000000, 0x08000000},
    {tags::kGraphicsHold, 10, 0x08000000, 0x09000000, kGfholdWarning},
    {tags::kGraphicsHold, 10, 0x09000000, 0x09000000},
    {tags::kTextBlock, 48, 0x0F000200, 0x08000000},
    {tags::kTextBlock, 26, 0x08FFFFFF, 0x09000000, kTextBlockWarning},
    {tags::kTextBlock, 26, 0x0F000200, 0x0F000200},
    {tags::kShapeExpression, 12, 0x0F000200, 0x08000000},
    {tags::kShapeExpression, 34, 0x07000000, 0x09000000, kShapeWarning},
    {tags::kShapeExpression, 34, 0x0F000200, 0x0F000200},
    // Tags without rows, including 0, keep their version.
    {0, 26, 0x08000000, 0x08000000},
    {tags::kTuplet, 24, 0x0F000200, 0x0F000200},
};

// The cases share one key and one block, and ForEachCase resets the host before each of them, so
// that each check sees the calls and messages of its own case alone.
class VersionTranslation : public HostTest {
 protected:
  uint8_t key_[8] = {1, 0};
  // Must be at least as large as the largest size in kCases, now 114, because the calls are told
  // that the block holds that many bytes.
  uint8_t block_[128] = {};

  // Checks the one call logged for this entry and tag, then the messages. The ASSERT lines guard
  // the indexing below them. A failure there leaves only this helper, so ForEachCase still goes on
  // to the next row.
  void ExpectReachedHostAs(const char* entry, const Case& c) {
    const auto calls = CallsOf(entry, c.tag);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].version, c.hostVersion);
    const auto& messages = finalehost::Host::Current().Messages().All();
    if (c.warning == nullptr) {
      EXPECT_TRUE(messages.empty());
      return;
    }
    ASSERT_EQ(messages.size(), 1u);
    // The numbers in the message are zero and its version is kVersion, not the version the case
    // passed in.
    EXPECT_EQ(messages[0].first, 0u);
    EXPECT_EQ(messages[0].second, 0u);
    EXPECT_EQ(messages[0].third, 0u);
    EXPECT_EQ(messages[0].text, c.warning);
    EXPECT_EQ(messages[0].version, kVersion);
  }

  // The call is a plain function pointer, so the lambdas given here cannot capture anything. That
  // is why the key and block are handed over as arguments.
  void ForEachCase(const char* entry, void (*call)(const Case&, uint8_t*, uint8_t*)) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << entry << " tag " << std::hex << c.tag << std::dec
                                      << ", size " << c.size << ", version " << std::hex
                                      << c.version);
      // Without a reset the calls and warnings of earlier rows would add up, and the expected
      // counts of one call and at most one message would fail.
      ResetHost();
      call(c, key_, block_);
      ExpectReachedHostAs(entry, c);
    }
  }
};

TEST_F(VersionTranslation, SavesReachTheHostWithTheVersionOfTheirLayout) {
  ForEachCase("FX_SaveEData", [](const Case& c, uint8_t* key, uint8_t* block) {
    FX_SaveEData(c.tag, key, block, c.size, c.version);
  });
}

TEST_F(VersionTranslation, LoadsTranslateWithTheCapacityTheyPass) {
  ForEachCase("FX_LoadEData", [](const Case& c, uint8_t* key, uint8_t* block) {
    // The load takes its size through a pointer, and the rows are const, so each call gets a local
    // copy. On entry it holds the capacity of the block, which is what selects the layout.
    int32_t size = c.size;
    FX_LoadEData(c.tag, key, block, &size, c.version);
  });
}

// Runs the whole table once for each of the three entry points, with the same expected versions as
// for saves and loads.
TEST_F(VersionTranslation, CreateAndSteppingTranslate) {
  ForEachCase("FX_CreateEData", [](const Case& c, uint8_t* key, uint8_t* block) {
    FX_CreateEData(c.tag, key, block, c.size, c.version);
  });
  ForEachCase("FX_NextEData", [](const Case& c, uint8_t* key, uint8_t* block) {
    FX_NextEData(c.tag, key, block, c.size, c.version);
  });
  ForEachCase("FX_PreviousEData", [](const Case& c, uint8_t* key, uint8_t* block) {
    FX_PreviousEData(c.tag, key, block, c.size, c.version);
  });
}

TEST_F(VersionTranslation, SizeQueriesAndDeletesKeepTheCallersVersion) {
  uint8_t key[8] = {1, 0};
  const uint32_t recordTypes[] = {tags::kMeasure, tags::kGraphicsHold, tags::kStaff,
                                  tags::kShapeExpression};
  // 0x08000000 is a version that kCases shows being raised for kMeasure with 26 bytes, so an
  // unchanged value here means that no translation took place.
  for (uint32_t tag : recordTypes) {
    SCOPED_TRACE(tag);
    ResetHost();
    int32_t size = 0;
    // With a null block and a size of zero the load only asks for the record's size. No layout is
    // known at that point, so the version goes through as given and no warning is sent.
    FX_LoadEData(tag, key, nullptr, &size, 0x08000000);
    FX_DeleteEData(tag, key, 0x08000000);
    ASSERT_EQ(AllCalls().size(), 2u);
    EXPECT_EQ(AllCalls()[0].version, 0x08000000u);
    EXPECT_EQ(AllCalls()[1].version, 0x08000000u);
    EXPECT_TRUE(finalehost::Host::Current().Messages().All().empty());
  }
}

// The same wrong call is made twice and must leave two messages, so a warning that is sent once
// and then suppressed would fail here.
TEST_F(VersionTranslation, EveryWrongCallWarnsAgain) {
  uint8_t key[8] = {1, 0};
  uint8_t block[10] = {};
  FX_SaveEData(tags::kGraphicsHold, key, block, 10, 0x08000000);
  FX_SaveEData(tags::kGraphicsHold, key, block, 10, 0x08000000);
  EXPECT_EQ(finalehost::Host::Current().Messages().All().size(), 2u);
}

}  // namespace
}  // namespace hostcalltest
