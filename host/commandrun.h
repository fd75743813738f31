// One command run in the host of this process, the way the host runs a command of its plug-in
// menu: the document as the command found it is kept, the command is invoked, and what it left
// is answered: the changes to the document, the alerts and messages it raised, the host calls
// it made, the frames it left unfreed and the edits it left open. `run`, `validate`, the
// benchmark, the fuzz target and the end-to-end tests all run their commands through it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "host/document/changes.h"
#include "host/document/document.h"
#include "host/host.h"
#include "host/pluginlibrary.h"

namespace finalehost {

class CommandRun {
 public:
  // Starts a run on the host's current document, a copy of which is kept as the document
  // before the command.
  explicit CommandRun(Host& host);
  // Starts a run on the host's current document, which holds the records and the music of
  // `before` (its selection may differ): no copy is made, for a caller that keeps the document
  // anyway or must not pay for a copy of a large one. `before` must outlive the run.
  CommandRun(Host& host, const Document& before);
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // Invokes command `menuIndex` of the plug-in on `selection` (null: none, as a host may pass
  // it) and answers what the plug-in answered. Whatever else runs on the host before the
  // questions below (the plug-in's Terminate, a stand-in for the plug-in that makes the same
  // host calls) counts as part of the run as well.
  uint32_t Invoke(PluginLibrary& library, uint32_t menuIndex, EREGION* selection);

  // What the run left, as the host holds it when asked: valid until the host is reset.
  const Document& Before() const { return *before_; }
  const Document& After() const { return host_.CurrentDocument(); }
  // The records and cells that differ between the two; worked out on each call.
  DocumentChanges Changes() const { return ChangesBetween(Before(), After()); }
  // The alerts and the messages raised since the start, in order.
  std::span<const Alert> Alerts() const;
  std::span<const HostMessage> Messages() const;
  // The host calls since the start, by entry name (entries not called are left out).
  std::map<std::string, uint64_t> CallCounts() const;
  size_t CallsOffThread() const;
  // Frames handed out and not given back, and edits opened and not ended, since the start.
  size_t FramesUnfreed() const;
  size_t EditsOpen() const;
  // The frees of frames the host refused since the start: of a frame freed twice, or of a
  // record it never handed out.
  size_t FramesFreedTwice() const;
  bool LeftSomethingBehind() const {
    return FramesUnfreed() > 0 || EditsOpen() > 0 || FramesFreedTwice() > 0;
  }

 private:
  Host& host_;
  std::optional<Document> copy_;
  const Document* before_;
  // The host's counts at the start.
  size_t alerts_;
  size_t messages_;
  std::map<std::string, uint64_t> calls_;
  size_t callsOffThread_;
  size_t frames_;
  size_t edits_;
  uint32_t refusedFrees_;
};

}  // namespace finalehost
