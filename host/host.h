// The state of the substitute host that its entry points work on, and what it keeps count of
// for its user and its tests: alerts, frames handed out, edits, calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/document/document.h"

namespace finalehost {

// A message box that a plug-in raised, with the answer it got.
struct Alert {
  std::string caption;
  std::string text;
  uint32_t style = 0;
  int32_t answer = 0;
};

// One data-record call as the host received it (the key as it came in).
struct DataRecordCall {
  std::string entry;
  uint32_t tag = 0;
  RecordKey key{};
  bool withBlock = false;
  int32_t size = 0;  // for a load, the capacity that came in
  uint32_t version = 0;
};

// A frame the host handed out: the frame record and the arrays it points at.
struct HostFrame {
  EXTGF2005a record{};
  int16_t documentNumber = 0;
  int16_t staff = 0;
  std::vector<EXENTRY> entries;
  std::vector<EXTGFTUPLET> tuplets;
};

// An edit opened with FX_StartFinaleEdit: cancelling it restores the document as it was.
struct OpenEdit {
  std::string undoText;
  Document before;
  // The document the edit was opened in: it gets the undo step, or the restored content,
  // whichever document is current when the edit ends.
  int16_t documentNumber = 0;
};

// What the plug-in asked of the document window.
struct WindowRequests {
  // Whether a document window is open for FX_GetCurrentWindowInfo to describe.
  bool documentWindowOpen = true;
  std::vector<EREGION> redraws;
  std::vector<std::pair<int16_t, int16_t>> scrolls;  // measure, staff
  std::vector<uint32_t> menuItems;
};

class Host {
 public:
  // The version announced until a plug-in is started with another one.
  static constexpr uint32_t kDefaultVersion = 0x0F000200;

  // The host of this process.
  static Host& Current();
  // Starts afresh: one empty document, no alerts, frames, edits or counts.
  void Reset();

  // ---- Documents -------------------------------------------------------------------------
  Document& CurrentDocument();
  Document* FindDocument(int16_t number);
  // Opens a document under the next free number and makes it current.
  Document& AddDocument(Document document);
  void SetCurrentDocument(int16_t number);
  int16_t CurrentDocumentNumber() const { return currentDocument_; }
  const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }

  // ---- Frames ----------------------------------------------------------------------------
  HostFrame* FindFrame(const EXTGF2005a* record);
  HostFrame& AddFrame(std::unique_ptr<HostFrame> frame);
  void FreeFrame(const EXTGF2005a* record);
  size_t FramesOutstanding() const { return frames_.size(); }
  uint32_t FramesHandedOut() const { return framesHandedOut_; }

  // ---- Edits -----------------------------------------------------------------------------
  std::vector<OpenEdit>& OpenEdits() { return openEdits_; }

  // ---- Message boxes ---------------------------------------------------------------------
  // The answerer decides the button; without one, a box answers as if closed.
  using AlertAnswerer = std::function<int32_t(const Alert&)>;
  void SetAlertAnswerer(AlertAnswerer answerer) { alertAnswerer_ = std::move(answerer); }
  int32_t ShowAlert(std::string caption, std::string text, uint32_t style);
  const std::vector<Alert>& Alerts() const { return alerts_; }
  void ClearAlerts() { alerts_.clear(); }

  WindowRequests& Window() { return window_; }
  // The clipboard: music copied or cut from a region, under its token.
  std::map<int32_t, Document>& Clipboard() { return clipboard_; }
  int32_t TakeClipboardToken() { return nextClipboardToken_++; }

  // Fonts by number, as FX_FontNumToName and FX_FontNameToNum know them.
  std::map<int16_t, std::string>& Fonts() { return fonts_; }

  // Beeps the plug-in asked for, by sound.
  std::vector<uint32_t>& Beeps() { return beeps_; }

  // String resources that LoadStringA answers.
  void SetStringResource(uint32_t id, std::string text);
  const std::string* StringResource(uint32_t id) const;

  // The version the host announces to a plug-in at start-up; record types with several
  // layouts are kept in the layout of this version.
  uint32_t Version() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }

  // ---- Calls -----------------------------------------------------------------------------
  // Every entry call counts by entry name.
  void CountCall(const char* entry) { ++callCounts_[entry]; }
  uint64_t CallCount(const std::string& entry) const;
  const std::map<std::string, uint64_t>& CallCounts() const { return callCounts_; }
  void ClearCallCounts() { callCounts_.clear(); }
  // Data-record calls in order, kept while recording is on (off after Reset).
  void RecordDataCalls(bool on) { recordDataCalls_ = on; }
  bool RecordingDataCalls() const { return recordDataCalls_; }
  std::vector<DataRecordCall>& DataRecordCalls() { return dataRecordCalls_; }

 private:
  Host();

  std::vector<std::unique_ptr<Document>> documents_;
  int16_t currentDocument_ = 0;
  std::map<const EXTGF2005a*, std::unique_ptr<HostFrame>> frames_;
  uint32_t framesHandedOut_ = 0;
  std::vector<OpenEdit> openEdits_;
  AlertAnswerer alertAnswerer_;
  std::vector<Alert> alerts_;
  std::vector<uint32_t> beeps_;
  WindowRequests window_;
  std::map<int32_t, Document> clipboard_;
  int32_t nextClipboardToken_ = 1;
  std::map<int16_t, std::string> fonts_;
  std::vector<std::pair<uint32_t, std::string>> strings_;
  std::map<std::string, uint64_t> callCounts_;
  bool recordDataCalls_ = false;
  uint32_t version_ = kDefaultVersion;
  std::vector<DataRecordCall> dataRecordCalls_;
};

}  // namespace finalehost
