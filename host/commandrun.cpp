#include "host/commandrun.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace finalehost {

namespace {

// What a call count grew by since `start`; one cleared in between counts from 0.
uint64_t CallsSince(uint64_t start, uint64_t now) { return now >= start ? now - start : now; }

// What a count of things held grew by since `start`; none when fewer are held.
size_t HeldSince(size_t start, size_t now) { return now > start ? now - start : 0; }

}  // namespace

// The counts are taken as for a run on the document itself, then the copy takes its place.
CommandRun::CommandRun(Host& host) : CommandRun(host, host.CurrentDocument()) {
  before_ = &copy_.emplace(host.CurrentDocument());
}

CommandRun::CommandRun(Host& host, const Document& before)
    : host_(host),
      before_(&before),
      alerts_(host.Alerts().size()),
      messages_(host.Messages().All().size()),
      calls_(host.CallCounts()),
      callsOffThread_(host.CallsOffThread()),
      frames_(host.FramesOutstanding()),
      edits_(host.OpenEdits().size()),
      refusedFrees_(host.RefusedFrameFrees()) {}

uint32_t CommandRun::Invoke(PluginLibrary& library, uint32_t menuIndex, EREGION* selection) {
  return library.Invoke(menuIndex, selection);
}

std::span<const Alert> CommandRun::Alerts() const {
  const std::vector<Alert>& all = host_.Alerts();
  return std::span<const Alert>(all).subspan(std::min(alerts_, all.size()));
}

std::span<const HostMessage> CommandRun::Messages() const {
  const std::vector<HostMessage>& all = host_.Messages().All();
  return std::span<const HostMessage>(all).subspan(std::min(messages_, all.size()));
}

std::map<std::string, uint64_t> CommandRun::CallCounts() const {
  std::map<std::string, uint64_t> counts = host_.CallCounts();
  for (auto call = counts.begin(); call != counts.end();) {
    const auto start = calls_.find(call->first);
    if (start != calls_.end()) {
      call->second = CallsSince(start->second, call->second);
    }
    call = call->second == 0 ? counts.erase(call) : std::next(call);
  }
  return counts;
}

size_t CommandRun::CallsOffThread() const {
  return static_cast<size_t>(CallsSince(callsOffThread_, host_.CallsOffThread()));
}

size_t CommandRun::FramesUnfreed() const { return HeldSince(frames_, host_.FramesOutstanding()); }

size_t CommandRun::EditsOpen() const { return HeldSince(edits_, host_.OpenEdits().size()); }

size_t CommandRun::FramesFreedTwice() const {
  return static_cast<size_t>(CallsSince(refusedFrees_, host_.RefusedFrameFrees()));
}

}  // namespace finalehost
