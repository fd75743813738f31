// Every fixed-size record class clones by one rule: the source's record array into its own, the
// block on that array and the size filled, whether or not the source was loaded; from a record
// of another class nothing, and the object is left unloaded.
#include <cstring>
#include <memory>
#include <vector>

#include "framework/data/articulationdef.h"
#include "framework/data/clefdef.h"
#include "framework/data/generalprefs.h"
#include "framework/data/keysignature.h"
#include "framework/data/measure.h"
#include "framework/data/midiexpression.h"
#include "framework/data/staff.h"
#include "framework/data/stafflistelement.h"
#include "framework/data/textblock.h"
#include "framework/data/timesignature.h"
#include "framework/entries/articulations.h"
#include "framework/entries/tuplet.h"
#include "framework/regions/expressions.h"
#include "framework/regions/measurenumbers.h"
#include "tests/support/hostfixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Make = std::unique_ptr<__FCBaseData> (*)();

template <typename Record>
std::unique_ptr<__FCBaseData> New() {
  return std::make_unique<Record>();
}

struct Case {
  const char* name;
  Make make;
  // The class of its clones, and a class a clone must not copy from.
  const char* cloneClass;
  Make other;
};

// Each class beside another of the same family, and of the same size where there is one
// (the measure and the text block).
const Case kCases[] = {
    {"FCMeasure", New<FCMeasure>, "FCMeasure", New<FCTextBlock>},
    {"FCTextBlock", New<FCTextBlock>, "FCTextBlock", New<FCMeasure>},
    {"FCStaff", New<FCStaff>, "FCStaff", New<FCMeasure>},
    {"FCCurrentStaffSpec", New<FCCurrentStaffSpec>, "FCStaff", New<FCArticulationDef>},
    {"FCKeySignature", New<FCKeySignature>, "FCKeySignature", New<FCTimeSignature>},
    {"FCTimeSignature", New<FCTimeSignature>, "FCTimeSignature", New<FCKeySignature>},
    {"FCMeasureNumberRegion", New<FCMeasureNumberRegion>, "FCMeasureNumberRegion", New<FCStaff>},
    {"FCTuplet", New<FCTuplet>, "FCTuplet", New<FCArticulation>},
    {"FCArticulation", New<FCArticulation>, "FCArticulation", New<FCTuplet>},
    {"FCArticulationDef", New<FCArticulationDef>, "FCArticulationDef", New<FCTextBlock>},
    {"FCClefDef", New<FCClefDef>, "FCClefDef", New<FCGeneralPrefs>},
    {"FCGeneralPrefs", New<FCGeneralPrefs>, "FCGeneralPrefs", New<FCClefDef>},
    {"FCStaffListElement", New<FCStaffListElement>, "FCStaffListElement", New<FCExpression>},
    {"FCMidiExpression", New<FCMidiExpression>, "FCMidiExpression", New<FCArticulation>},
    {"FCExpression", New<FCExpression>, "FCExpression", New<FCStaffListElement>},
};

// The record array of a fixed-size record, which Allocate() answers.
uint8_t* ArrayOf(__FCBaseData& record) { return static_cast<uint8_t*>(record.Allocate()); }

// Writes 1, 2, 3, ... into the record array without a load, as a class's setters write it.
Bytes WritePattern(__FCBaseData& record) {
  Bytes pattern(static_cast<size_t>(record.DataSizeLoad()));
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
  std::memcpy(ArrayOf(record), pattern.data(), pattern.size());
  return pattern;
}

Bytes BlockOf(const __FCBaseData& record, size_t size) {
  const auto* block = static_cast<const uint8_t*>(record.GetDataBlock());
  return block == nullptr ? Bytes{} : Bytes(block, block + size);
}

class FixedRecordCloneTest : public testsupport::HostFixture {};

TEST_F(FixedRecordCloneTest, ACloneCopiesTheArrayOfAnUnloadedSourceIntoItsOwnAndIsFilled) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<__FCBaseData> source = c.make();
    const Bytes pattern = WritePattern(*source);
    const std::unique_ptr<__FCBaseData> clone(source->CreateClone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->ClassName(), c.cloneClass);
    EXPECT_EQ(clone->GetDataSize(), source->DataSizeLoad());
    EXPECT_EQ(clone->GetDataBlock(), ArrayOf(*clone)) << "the block is the clone's own array";
    EXPECT_EQ(BlockOf(*clone, pattern.size()), pattern);
    ArrayOf(*source)[0] = 0xEE;
    EXPECT_EQ(ArrayOf(*clone)[0], 1) << "the clone holds its own bytes";
  }
}

// From another class the clone copies nothing, so that no save stores the bytes it held
// before as if they were the source's.
TEST_F(FixedRecordCloneTest, ACloneFromAnotherClassLeavesTheObjectUnloaded) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<__FCBaseData> target = c.make();
    const std::unique_ptr<__FCBaseData> other = c.other();
    const Bytes own = WritePattern(*target);
    std::memset(ArrayOf(*other), 0x5A, static_cast<size_t>(other->DataSizeLoad()));
    target->CloneMemoryFrom(other.get());
    EXPECT_EQ(target->GetDataSize(), 0);
    EXPECT_EQ(target->GetDataBlock(), ArrayOf(*target));
    EXPECT_EQ(BlockOf(*target, own.size()), own) << "its own bytes stay";
    Host().LogCalls(true);
    EXPECT_FALSE(target->Save());
    EXPECT_TRUE(Host().DataRecordCalls().empty());
    Host().LogCalls(false);
  }
}

}  // namespace
