// The state of the substitute host that its entry points work on, and what it keeps of them for
// its user and its tests: alerts, frames handed out, edits, every call with its arguments, and
// the refusals it was told to make.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/document/document.h"
#include "host/entries/entryid.h"
#include "host/messages.h"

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

// One entry call as the host received it: the arguments before the version as the 32-bit words
// they came as (16-bit values already widened by the caller, addresses as addresses), and what
// the record or text an address argument pointed at held on the way in.
struct EntryCall {
  EntryId entry{};
  std::vector<uint32_t> arguments;
  uint32_t version = 0;
  bool refused = false;
  std::vector<uint8_t> record;  // a region, a clip request, a data-record key, ...
  std::string text;             // an undo text, a font name, a message
  // What the entry answered, kept for the answers that later calls pass back: a frame's
  // address from FX_LoadTGF (0 for every other entry, and for a load that answered null).
  uint32_t answer = 0;

  std::string_view Name() const { return NameOf(entry); }
  int32_t Signed(size_t index) const { return static_cast<int32_t>(arguments.at(index)); }
};

// Marks an address argument whose bytes the call log keeps.
struct LoggedBytes {
  const void* address;
  size_t size;
};
// Marks an address argument that is a zero-terminated text the call log keeps.
struct LoggedText {
  const char* address;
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
  // The version the host holds until a plug-in is started with another one.
  static constexpr uint32_t kDefaultVersion = 0x0F000200;
  // The version the host announces to a plug-in it starts unless told another: the first that
  // is offered every command of the plug-in.
  static constexpr uint32_t kAnnouncedVersion = 0x11000000;

  // The host of this process. Every entry asks for it, more than once: the lookup is inline.
  static Host& Current() {
    static Host host;
    return host;
  }
  // Starts afresh: one empty document, and nothing of what went before: no alerts, frames,
  // edits, messages, counts, logs or refusals. The calling thread becomes the host's thread.
  // All the host's state is its members, and a reset makes them those of a new host, so that
  // nothing is kept by being forgotten here.
  void Reset();

  // ---- Documents -------------------------------------------------------------------------
  Document& CurrentDocument();
  Document* FindDocument(int16_t number);
  // Opens a document under the next free number and makes it current.
  Document& AddDocument(Document document);
  // Puts `document` in the place of the current document, under the current one's number, as
  // the document the host has open: the one a command runs on. Answers it.
  Document& OpenDocument(Document document);
  void SetCurrentDocument(int16_t number);
  int16_t CurrentDocumentNumber() const { return currentDocument_; }
  const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }

  // ---- Frames ----------------------------------------------------------------------------
  HostFrame* FindFrame(const EXTGF2005a* record);
  // A frame handed out from now on: empty, its record zeroed. A frame given back earlier is
  // used again, arrays and all, so that handing out frames allocates nothing once a few were
  // given back (except under AddressSanitizer, which is to see a frame used after its free).
  HostFrame& NewFrame();
  // Gives the frame of `record` back. A record that is no frame handed out and not yet given
  // back (one freed already, or never handed out) is refused: false, and counted.
  bool FreeFrame(const EXTGF2005a* record);
  size_t FramesOutstanding() const { return frames_.size(); }
  uint32_t FramesHandedOut() const { return framesHandedOut_; }
  uint32_t RefusedFrameFrees() const { return refusedFrameFrees_; }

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
  // Every entry starts with this (through HOST_ACCEPT, host/entries/entry.h): counts the call,
  // notes a call from another thread than the one the host was reset on, logs it while logging
  // is on, and answers whether to carry it out (false: the host was told to refuse it; the
  // entry then answers 0 or null and changes nothing). Arguments are integers and addresses;
  // LoggedBytes and LoggedText arguments are addresses whose contents the log keeps too.
  template <typename... Arguments>
  bool Accept(EntryId entry, uint32_t version, const Arguments&... arguments) {
    const bool carriedOut = Admit(entry);
    if (loggingCalls_) {
      EntryCall& call = calls_.emplace_back();
      call.entry = entry;
      call.version = version;
      call.refused = !carriedOut;
      call.arguments.reserve(sizeof...(Arguments));
      (LogArgument(call, arguments), ...);
    }
    return carriedOut;
  }

  // Keeps what the call logged last answered (see EntryCall::answer).
  void LogAnswer(const void* answer) {
    if (loggingCalls_ && !calls_.empty()) {
      calls_.back().answer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(answer));
    }
  }

  uint64_t CallCount(EntryId entry) const { return entries_[IndexOf(entry)].calls; }
  // By name; a name the host has no entry of is a mistake of the caller (std::invalid_argument).
  uint64_t CallCount(std::string_view entry) const;
  // The entries called since the counts were last cleared, by name.
  std::map<std::string, uint64_t> CallCounts() const;
  void ClearCallCounts();
  // Entry calls that came from another thread than the one the host was last reset on.
  size_t CallsOffThread() const { return callsOffThread_; }

  // The call logs, kept while logging is on (off after Reset): every entry call in order, and
  // the data-record calls again by tag and key. Turning logging on starts both logs afresh.
  void LogCalls(bool on);
  bool LoggingCalls() const { return loggingCalls_; }
  std::vector<EntryCall>& Calls() { return calls_; }
  std::vector<DataRecordCall>& DataRecordCalls() { return dataRecordCalls_; }

  // ---- Refusals --------------------------------------------------------------------------
  // Tells an entry to refuse its `nthCall`-th call from now (1: the next one), only that one;
  // from that call on; or every call. One refusal per entry: a new one replaces the last.
  void Refuse(EntryId entry, uint64_t nthCall = 1);
  void RefuseFrom(EntryId entry, uint64_t nthCall);
  void RefuseAlways(EntryId entry) { RefuseFrom(entry, 1); }
  void StopRefusing(EntryId entry);
  // How many calls of the entry were refused since the last Reset.
  uint64_t Refusals(EntryId entry) const { return entries_[IndexOf(entry)].refused; }

  // A host may write into the block of a load and still answer 0: the filler, when set, is
  // given the block and its capacity after every load that answers 0 with a block.
  using FailedLoadFiller = std::function<void(uint32_t tag, uint8_t* block, int32_t capacity)>;
  void SetFailedLoadFiller(FailedLoadFiller filler) { failedLoadFiller_ = std::move(filler); }
  const FailedLoadFiller& FailedLoadFill() const { return failedLoadFiller_; }

  // Saves of a record that did not exist, which the host stores as a new record (the layer copy
  // of tuplets relies on it); a save that must only replace leaves this count alone.
  void CountSaveCreatingRecord() { ++savesCreatingRecords_; }
  size_t SavesCreatingRecords() const { return savesCreatingRecords_; }

  // ---- Messages --------------------------------------------------------------------------
  // What the plug-in's host call layer showed through FX_AlertMessage.
  HostMessages& Messages() { return messages_; }
  const HostMessages& Messages() const { return messages_; }

 private:
  // A new host: one empty document, the calling thread the host's thread. Reset assigns one.
  Host();

  // What the host keeps per entry. Calls are numbered from the last Reset, so that clearing
  // the counts does not move a refusal.
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  struct EntryBookkeeping {
    uint64_t calls = 0;     // since the counts were last cleared
    uint64_t received = 0;  // since the last Reset: the number of the latest call
    uint64_t refuseFirst = kNever;
    uint64_t refuseLast = 0;
    uint64_t refused = 0;
  };

  bool Admit(EntryId entry);
  template <typename Argument>
  static void LogArgument(EntryCall& call, const Argument& argument) {
    if constexpr (std::is_pointer_v<Argument>) {
      call.arguments.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
    } else {
      call.arguments.push_back(static_cast<uint32_t>(argument));
    }
  }
  static void LogArgument(EntryCall& call, const LoggedBytes& bytes);
  static void LogArgument(EntryCall& call, const LoggedText& text);

  // Every member starts as a new host has it (Reset relies on it).
  std::vector<std::unique_ptr<Document>> documents_;
  int16_t currentDocument_ = 0;
  // The document found under currentDocument_ last, asked first (a document keeps its address
  // while the host holds it; it may have been given another number since).
  Document* lastCurrent_ = nullptr;
  // The frames handed out and not given back, in no order: a plug-in holds a few at a time, so
  // a search of them is shorter than a tree's steps.
  std::vector<std::unique_ptr<HostFrame>> frames_;
  // Frames given back, for NewFrame.
  std::vector<std::unique_ptr<HostFrame>> spareFrames_;
  // Where the frame of `record` is in frames_, or frames_.end().
  std::vector<std::unique_ptr<HostFrame>>::iterator PlaceOfFrame(const EXTGF2005a* record);
  uint32_t framesHandedOut_ = 0;
  uint32_t refusedFrameFrees_ = 0;
  std::vector<OpenEdit> openEdits_;
  AlertAnswerer alertAnswerer_;
  std::vector<Alert> alerts_;
  std::vector<uint32_t> beeps_;
  WindowRequests window_;
  std::map<int32_t, Document> clipboard_;
  int32_t nextClipboardToken_ = 1;
  std::map<int16_t, std::string> fonts_{
      {0, "Times New Roman"}, {1, "Maestro"}, {2, "Arial"}, {3, "Finale Maestro"}};
  std::vector<std::pair<uint32_t, std::string>> strings_;
  uint32_t version_ = kDefaultVersion;
  HostMessages messages_;

  std::array<EntryBookkeeping, kEntryCount> entries_{};
  std::thread::id thread_ = std::this_thread::get_id();
  size_t callsOffThread_ = 0;
  bool loggingCalls_ = false;
  std::vector<EntryCall> calls_;
  std::vector<DataRecordCall> dataRecordCalls_;
  FailedLoadFiller failedLoadFiller_;
  size_t savesCreatingRecords_ = 0;
};

}  // namespace finalehost
