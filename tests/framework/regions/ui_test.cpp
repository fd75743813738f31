// The user-interface services: message boxes, window questions, scrolling and undo blocks.
#include "framework/regions/ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "boundary/callconv.h"
#include "boundary/tags.h"
#include "framework/data/string.h"
#include "host/entryregistry.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::Alert;

// Drives FCUI and FCUndoBlock and checks both what they answer and what reaches the simulated
// host. The tests first set the host's state, such as its window, its records or the answer to
// message boxes, then make the call and read back the alerts, scrolls, redraws, beeps or undo
// steps the host noted. One test puts its own function in place of the host's beep in the global
// entry registry and must put the old one back.
class UserInterface : public testsupport::HostFixture {
 protected:
  // The lambda holds a copy of the answer, because the host calls it only after this method has
  // returned.
  void Answer(int32_t answer) {
    Host().SetAlertAnswerer([answer](const Alert&) { return answer; });
  }
  // Needs at least one alert raised before it, as there is no last element otherwise.
  const Alert& LastAlert() { return Host().Alerts().back(); }
  FCUI ui;
};

TEST_F(UserInterface, AlertsHaveTheirStylesAndDefaultCaptions) {
  struct Case {
    // A pointer to member lets one loop run all four methods. Its type also picks the overload for
    // plain text, since AlertError takes an FCString as well.
    int32_t (FCUI::*alert)(const char*, const char*);
    uint32_t style;
    const char* defaultCaption;
  };
  // The styles are the platform's message box flags: 0x10 the error icon, 0x04 Yes and No buttons,
  // 0x40 the information icon, 0x00 a plain OK box. A question without a caption is headed "Error"
  // too.
  const Case cases[] = {
      {&FCUI::AlertError, 0x10, "Error"},
      {&FCUI::AlertYesNo, 0x04, "Error"},
      {&FCUI::AlertNeutral, 0x00, ""},
      {&FCUI::AlertInfo, 0x40, "Information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    (ui.*c.alert)("text", nullptr);
    EXPECT_EQ(LastAlert().caption, c.defaultCaption);
    EXPECT_EQ(LastAlert().style, c.style);
    EXPECT_EQ(LastAlert().text, "text");
    (ui.*c.alert)("text", "Caption");
    EXPECT_EQ(LastAlert().caption, "Caption");
  }
  FCString text;
  text.SetCString("from a string");
  // AlertError hands on the box's answer as it is, whereas AlertYesNo translates it.
  Answer(1);
  EXPECT_EQ(ui.AlertError(&text, nullptr), 1);
  EXPECT_EQ(LastAlert().text, "from a string");
  EXPECT_EQ(LastAlert().caption, "Error");
}

TEST_F(UserInterface, YesNoAnswersZeroForYesOneForNoTwoOtherwise) {
  // 6 and 7 are the platform's answers for Yes and No. 2 is Cancel and 0 a box that could not be
  // shown; both come out as 2.
  for (auto [answer, result] : {std::pair{6, 0}, {7, 1}, {2, 2}, {0, 2}}) {
    Answer(answer);
    EXPECT_EQ(ui.AlertYesNo("Go on?", "Question"), result);
  }
}

TEST_F(UserInterface, WindowQuestionsAnswerNeutrallyWithoutAWindow) {
  // The record still holds page 7, but the page is answered as 0 until pageView is set.
  Document().window = {false, 150, 7};  // scroll view: no page to report
  EXPECT_FALSE(ui.IsPageView());
  EXPECT_EQ(ui.GetCurrentPage(), 0);
  EXPECT_EQ(ui.GetZoomLevel(), 150);
  EXPECT_NE(ui.GetDocumentWindow(), 0u);
  Document().window.pageView = true;
  EXPECT_TRUE(ui.IsPageView());
  EXPECT_EQ(ui.GetCurrentPage(), 7);

  // The document keeps its page view, zoom 150 and page 7, so the answers below are the defaults
  // for a missing window: no page view, page 0, zoom 100 and handle 0.
  Host().Window().documentWindowOpen = false;
  EXPECT_FALSE(ui.IsPageView());
  EXPECT_EQ(ui.GetCurrentPage(), 0);
  EXPECT_EQ(ui.GetZoomLevel(), 100);
  EXPECT_EQ(ui.GetDocumentWindow(), 0u);
}

// Zoom levels and page numbers are signed 16-bit fields of the window information record.
TEST_F(UserInterface, ZoomAndPageAreReadWithTheirSign) {
  // Read without a sign, -16 would come out as 65520 and -2 as 65534.
  Document().window = {true, -16, -2};
  EXPECT_EQ(ui.GetZoomLevel(), -16);
  EXPECT_EQ(ui.GetCurrentPage(), -2);
  Document().window = {true, 32767, 32767};
  EXPECT_EQ(ui.GetZoomLevel(), 32767);
  EXPECT_EQ(ui.GetCurrentPage(), 32767);
}

// A host whose exclamation sound cannot be played: the simple beep stands in for it.
int32_t beepAnswerFor0x30 = 0;
// A global, like the answer above, because the registry holds a plain function address and such a
// function cannot carry state of its own.
std::vector<uint32_t> beepsAsked;
int32_t FX_CALL FailingExclamationBeep(uint32_t sound) {
  beepsAsked.push_back(sound);
  return sound == 0x30 ? beepAnswerFor0x30 : 5;
}

TEST_F(UserInterface, BeepFallsBackToTheSimpleBeep) {
  auto& registry = finalehost::EntryRegistry::Global();
  // The registry outlives this test, so the host's own entry is kept here and set back at the end.
  void* hostBeep = registry.Find("MessageBeep");
  registry.Set("MessageBeep", reinterpret_cast<void*>(&FailingExclamationBeep));
  struct Case {
    int32_t exclamation;  // what playing the exclamation sound answers
    int32_t result;
    std::vector<uint32_t> sounds;
  };
  // An answer of 0 means the sound failed: the second call asks for 0xFFFFFFFF and its answer, 5,
  // is the result. Any other answer, such as 3, is returned at once without a second call.
  const Case cases[] = {{0, 5, {0x30, 0xFFFFFFFF}}, {3, 3, {0x30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exclamation);
    beepAnswerFor0x30 = c.exclamation;
    beepsAsked.clear();
    EXPECT_EQ(ui.Beep(), c.result);
    EXPECT_EQ(beepsAsked, c.sounds);
  }
  registry.Set("MessageBeep", hostBeep);
}

TEST_F(UserInterface, MenuCommandsBeepsAndRedraws) {
  // 1 is not one of the known commands; it is refused before anything reaches the host's menu.
  EXPECT_FALSE(ui.MenuCommand(static_cast<FCUI::MENU_COMMANDS>(1)));
  EXPECT_TRUE(Host().Window().menuItems.empty());
  EXPECT_TRUE(ui.MenuCommand(FCUI::MENUCOMMAND_12106));
  EXPECT_EQ(Host().Window().menuItems, std::vector<uint32_t>{12106});

  EXPECT_EQ(ui.Beep(), 1);
  EXPECT_EQ(Host().Beeps(), std::vector<uint32_t>{0x30});

  MakeScore(3, 5);
  // A selection smaller than the score, so that a redraw limited to it would not end at measure 5
  // and slot 3.
  Select(2, 2, 2, 3);
  ui.RedrawDocument();
  ASSERT_EQ(Host().Window().redraws.size(), 1u);
  EXPECT_EQ(Host().Window().redraws[0].endMeasure, 5) << "the whole document, not the selection";
  EXPECT_EQ(Host().Window().redraws[0].endSlot, 3);
}

TEST_F(UserInterface, MoveToMeasureFindsTheFirstStaffThatExists) {
  MakeScore(2, 20, 4096, 3);
  PutMeasureAndStaffRecords();
  // Staff 0 asks for a search, which finds staff 3; a staff that is named, such as 9, is passed on
  // without one.
  ui.MoveToMeasure(12, 0);
  ui.MoveToMeasure(4, 9);
  EXPECT_EQ(Host().Window().scrolls,
            (std::vector<std::pair<int16_t, int16_t>>{{12, 3}, {4, 9}}));

  Host().Reset();
  ui.MoveToMeasure(12, 0);  // no staff record from 1 to 101
  EXPECT_TRUE(Host().Window().scrolls.empty());

  // Staff 101 is the last one looked for; measure and staff reach the host as 16-bit values.
  for (int16_t staff : {int16_t{102}, int16_t{101}}) {
    // Staff 102 is put in first and lies beyond the search, so the first pass scrolls nowhere; the
    // second adds 101 and gives the one scroll expected from this loop.
    PutRecord(tags::kStaff, finalehost::ItemKey(static_cast<uint16_t>(staff)),
              std::vector<uint8_t>(114, 0));
    ui.MoveToMeasure(70000, 0);
  }
  // Only the low 16 bits arrive: 0x10003 becomes 3, and 70000 above becomes 70000 - 65536 = 4464.
  ui.MoveToMeasure(5, 0x10003);
  EXPECT_EQ(Host().Window().scrolls,
            (std::vector<std::pair<int16_t, int16_t>>{{4464, 101}, {5, 3}}));
}

class Edit : public __FCUndoBlockHandler {
 public:
  Edit(finalehost::RecordStore& records, bool keep) : records_(records), keep_(keep) {}
  bool PerformEdit() override {
    records_.Put(tags::kMeasure, finalehost::ItemKey(1), {1, 2, 3});
    // The answer decides the fate of the edit: true keeps the record just written, false makes
    // Execute take it back.
    return keep_;
  }

 private:
  finalehost::RecordStore& records_;
  bool keep_;
};

TEST_F(UserInterface, AnUndoBlockKeepsOrCancelsItsEdit) {
  FCString undo;
  undo.SetCString("Change things");
  FCUndoBlock block;
  Edit cancelled(Records(), false);
  EXPECT_FALSE(block.Execute(&cancelled, &undo));
  EXPECT_EQ(Records().Size(), 0u) << "the cancelled edit is thrown away";
  EXPECT_TRUE(Document().undoSteps.empty());

  Edit kept(Records(), true);
  EXPECT_TRUE(block.Execute(&kept, &undo));
  EXPECT_EQ(Records().Size(), 1u);
  EXPECT_EQ(Document().undoSteps, std::vector<std::string>{"Change things"});
  EXPECT_TRUE(Host().OpenEdits().empty());
}

}  // namespace
