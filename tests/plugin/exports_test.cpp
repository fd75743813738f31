// The exports and the command table, called as the host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/host.h"
#include "host/pluginlibrary.h"

namespace {

using finalehost::PluginLibrary;

// Every test gets the library freshly loaded, so its version globals start unset.
class Exports : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use library_ without
  // checking it for null.
  void SetUp() override {
    std::string error;
    library_ = PluginLibrary::Open(TEST_PLUGIN_PATH, error);
    ASSERT_TRUE(library_) << error;
  }
  std::unique_ptr<PluginLibrary> library_;
};

// The host's record, larger than the part the plug-in fills, with a guard pattern.
struct HostMenuItem {
  // The guard bytes begin right behind the record, so a write that runs past its end changes
  // hostOwned first.
  MenuItemRecord record;
  uint8_t hostOwned[16];
};

// The pattern covers the record as well as the guard, so a refused call can be shown to have
// written nothing at all.
HostMenuItem Guarded() {
  HostMenuItem item;
  std::memset(&item, 0xAB, sizeof item);
  return item;
}

// A size of 0 gives true without reading anything.
bool AllBytesAre(const void* data, size_t size, uint8_t value) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

// The text, then zero bytes to the end of the field.
void ExpectZeroPadded(const char (&field)[64], const std::string& text) {
  // strnlen stops at 64, so a field without a terminating zero is not read past its end. The text
  // must have at most 64 characters, or the subtraction below wraps. "Reset Tuplets" has 13, which
  // leaves 51 bytes to be zero.
  EXPECT_EQ(std::string(field, strnlen(field, 64)), text);
  EXPECT_TRUE(AllBytesAre(field + text.size(), 64 - text.size(), 0));
}

struct Row {
  const char* menuText;
  const char* description;
  const char* shortTitle;
};
// The position in this array is the menu index. The descriptions have 76, 79 and 74 characters,
// all longer than the 64 bytes of their field.
const Row kRows[] = {
    {"Mivo Tuplets - Reset to Defaults",
     "Set the Default Tuplet Definition to all the tuplets in the selected region.",
     "Reset Tuplets"},
    {"Mivo Tuplets - Compare with Defaults...",
     "Reports differences between region's tuplets and the Default Tuplet Definition.",
     "Compare Tuplet Defaults"},
    {"Mivo Tuplets - Change Defaults",
     "Change the Default Tuplet Definition to the tuplet in the selected region.",
     "Change Tuplet Defaults"},
};

void ExpectRow(const HostMenuItem& item, const Row& row) {
  ExpectZeroPadded(item.record.menuText, row.menuText);
  EXPECT_EQ(std::memcmp(item.record.description, row.description, 64), 0);
  // Since the description is cut at 64 bytes and fills its field, readers must limit the length
  // themselves.
  EXPECT_EQ(strnlen(item.record.description, 64), 64u);  // no terminating zero
  ExpectZeroPadded(item.record.shortTitle, row.shortTitle);
  EXPECT_EQ(item.record.option1, 1);
  EXPECT_EQ(item.record.option2, 0);
  EXPECT_TRUE(AllBytesAre(item.hostOwned, sizeof item.hostOwned, 0xAB));
}

TEST_F(Exports, VersionIsKeptAndAnsweredUnchanged) {
  EXPECT_EQ(library_->Version(0x11000000), 0x11000000u);
  // Row 2 is offered just because the version was announced first; without that call Enumerate
  // answers 0.
  HostMenuItem item = Guarded();
  EXPECT_EQ(library_->Enumerate(2, item.record), 1u);
  ExpectRow(item, kRows[2]);
}

TEST_F(Exports, EnumerateFillsTheCommandTableRowOfEachIndex) {
  library_->Version(0x11000000);
  struct Case {
    uint32_t menuIndex;  // as the host passes it; only the low 16 bits count, signed
    int row;             // -1: no command
  };
  // The low 16 bits decide: 0xFFFF is -1 and 0x8000 is -32768, and negative indexes get row 0.
  // 0x00030000 has low bits 0 and also gets row 0, while 3 and 0x7FFF lie past the table.
  const Case cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, -1}, {0xFFFF, 0}, {0x8000, 0}, {0x00010001, 1}, {0xFFFF0001, 1},
      {0x00030000, 0}, {0x7FFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuIndex);
    HostMenuItem item = Guarded();
    if (c.row < 0) {
      EXPECT_EQ(library_->Enumerate(c.menuIndex, item.record), 0u);
      EXPECT_TRUE(AllBytesAre(&item, sizeof item, 0xAB));
    } else {
      EXPECT_EQ(library_->Enumerate(c.menuIndex, item.record), 1u);
      ExpectRow(item, kRows[c.row]);
    }
  }
}

TEST_F(Exports, TheChangeCommandNeedsAHostOfVersion0x11000000) {
  HostMenuItem item = Guarded();
  EXPECT_EQ(library_->Enumerate(2, item.record), 0u) << "no version announced yet";
  EXPECT_TRUE(AllBytesAre(&item, sizeof item, 0xAB));

  // The same library is started three times, so the latest version counts. 0xF0000000 would be
  // negative as a signed number; three commands show that the comparison is unsigned.
  EXPECT_EQ(library_->StartUp(finalehost::Host::Current(), 0x10FFFFFF).size(), 2u);
  EXPECT_EQ(library_->StartUp(finalehost::Host::Current(), 0x11000000).size(), 3u);
  EXPECT_EQ(library_->StartUp(finalehost::Host::Current(), 0xF0000000).size(), 3u);
}

TEST_F(Exports, StartUpListsTheCommandsInMenuOrder) {
  const auto commands = library_->StartUp(finalehost::Host::Current(), 0x11000000);
  ASSERT_EQ(commands.size(), 3u);
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].menuIndex, static_cast<int16_t>(i));
    EXPECT_EQ(commands[i].menuText, kRows[i].menuText);
    EXPECT_EQ(commands[i].description, std::string(kRows[i].description, 64));
    EXPECT_EQ(commands[i].shortTitle, kRows[i].shortTitle);
  }
}

TEST_F(Exports, InitSetsBitZeroAndKeepsTheOtherBits) {
  for (auto [before, after] : {std::pair<uint32_t, uint32_t>{6, 7}, {1, 1}, {0, 1},
                               {0xFFFFFFFE, 0xFFFFFFFF}}) {
    uint32_t word = before;
    EXPECT_EQ(library_->Init(word), 1u);
    EXPECT_EQ(word, after);
  }
}

TEST_F(Exports, EveryCommandIsAlwaysAvailable) {
  // The status does not depend on the command table: index 3 has no row, yet it is answered with
  // 1, and no version has been announced.
  for (uint32_t index : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
    EXPECT_EQ(library_->GetMenuStatus(index), 1u);
  }
  library_->Terminate();
}

}  // namespace
