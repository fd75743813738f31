// FCUI: what the commands need of the user interface — modal message boxes owned by the
// active window, a beep, one host menu command, a redraw, questions about the document
// window, and scrolling. FCUndoBlock wraps a piece of editing work in one undoable host edit.
#pragma once

#include <cstdint>

#include "framework/data/base.h"

class FCString;

// Declares no virtual operation of its own: its class name is its base's.
class FCUI : public __FCBase {
 public:
  enum MENU_COMMANDS : int32_t {
    MENUCOMMAND_12106 = 0,  // the host's menu item 12106; no other value does anything
  };

  // An error box (one OK button), titled "Error" when the caption is null.
  int32_t AlertError(const char* text, const char* caption);
  // The same with the strings' 8-bit forms; `text` must not be null.
  int32_t AlertError(FCString* text, FCString* caption);
  // A yes/no question, titled "Error" when the caption is null: 0 for Yes, 1 for No, 2 for any
  // other outcome.
  int32_t AlertYesNo(const char* text, const char* caption);
  // A plain box with one OK button, untitled when the caption is null.
  int32_t AlertNeutral(const char* text, const char* caption);
  // An information box, titled "Information" when the caption is null.
  int32_t AlertInfo(const char* text, const char* caption);

  // The exclamation sound, else the simple beep.
  int32_t Beep();
  bool MenuCommand(MENU_COMMANDS command);
  // Redraws the whole document, whatever is selected.
  void RedrawDocument();

  // Window questions; neutral answers (false, 0, 100, 0) when the host reports no window.
  bool IsPageView();
  int32_t GetCurrentPage();
  int32_t GetZoomLevel();
  uint32_t GetDocumentWindow();

  // Scrolls to a measure on a staff; staff 0 means the first staff that exists (1 to 101).
  void MoveToMeasure(int32_t measure, int32_t staff);
};

// The editing work an undo block runs: PerformEdit answers true to keep the edit.
class __FCUndoBlockHandler : public __FCBase {
 public:
  virtual bool PerformEdit() = 0;
};

class FCUndoBlock : public __FCBase {
 public:
  const char* ClassName() override { return "FCUndoBlock"; }
  // Opens a host edit under `undoText`, runs the handler, and ends the edit when it answers
  // true or cancels it (the host throws the partial edit away) when it answers false. False
  // also when the host opens no edit; the handler is then not run.
  bool Execute(__FCUndoBlockHandler* handler, FCString* undoText);
};
