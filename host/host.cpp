/*
 * Keeps the state the entry points share: numbered documents, frames lent out, alerts, string
 * resources, and a counter and refusal range per entry. Accept in the header calls Admit, which
 * numbers the call and checks it against the range that Refuse or RefuseFrom set, then LogArgument
 * while logging is on. Frames move between the outstanding list and a store of spares without
 * changing address.
 */
#include "host/host.h"

#include <algorithm>
#include <stdexcept>

#include "platform/platform.h"

namespace finalehost {

Host::Host() { AddDocument(Document{}); }

// Also drops the callbacks and the version set; references to earlier documents and frames end
// here.
void Host::Reset() { *this = Host(); }

Document& Host::CurrentDocument() {
  // The number is compared too, because SetCurrentDocument and AddDocument change currentDocument_
  // and leave the cached pointer alone.
  if (lastCurrent_ != nullptr && lastCurrent_->number == currentDocument_) return *lastCurrent_;
  Document* document = FindDocument(currentDocument_);
  if (document == nullptr) return *documents_.front();
  lastCurrent_ = document;
  return *document;
}

Document* Host::FindDocument(int16_t number) {
  for (auto& document : documents_) {
    if (document->number == number) return document.get();
  }
  return nullptr;
}

Document& Host::AddDocument(Document document) {
  // Takes the lowest free number: with 1 and 3 in use, the new document becomes 2.
  int16_t number = 1;
  while (FindDocument(number) != nullptr) ++number;
  document.number = number;
  documents_.push_back(std::make_unique<Document>(std::move(document)));
  currentDocument_ = number;
  return *documents_.back();
}

Document& Host::OpenDocument(Document document) {
  Document& current = CurrentDocument();
  // Set before the assignment, which overwrites the number too; the document keeps its address, so
  // lastCurrent_ stays valid.
  document.number = current.number;
  current = std::move(document);
  return current;
}

void Host::SetCurrentDocument(int16_t number) {
  if (FindDocument(number) != nullptr) currentDocument_ = number;
}

std::vector<std::unique_ptr<HostFrame>>::iterator Host::PlaceOfFrame(const EXTGF2005a* record) {
  // Compares addresses without reading through `record`, so a frame already destroyed can be asked
  // about.
  return std::find_if(frames_.begin(), frames_.end(),
                      [record](const auto& frame) { return &frame->record == record; });
}

HostFrame* Host::FindFrame(const EXTGF2005a* record) {
  auto found = PlaceOfFrame(record);
  return found == frames_.end() ? nullptr : found->get();
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSpareFrames = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested, because a compiler without __has_feature could not parse it in one condition with
// defined().
constexpr size_t kSpareFrames = 0;
#else
constexpr size_t kSpareFrames = 32;
#endif
#else
constexpr size_t kSpareFrames = 32;
#endif

}  // namespace

HostFrame& Host::NewFrame() {
  ++framesHandedOut_;
  if (spareFrames_.empty()) return *frames_.emplace_back(std::make_unique<HostFrame>());
  frames_.push_back(std::move(spareFrames_.back()));
  spareFrames_.pop_back();
  HostFrame& frame = *frames_.back();
  // A reused frame is reset field by field: a field added to HostFrame needs its reset here.
  frame.record = {};
  frame.documentNumber = 0;
  frame.staff = 0;
  frame.entries.clear();
  frame.tuplets.clear();
  return frame;
}

bool Host::FreeFrame(const EXTGF2005a* record) {
  auto found = PlaceOfFrame(record);
  if (found == frames_.end()) {
    ++refusedFrameFrees_;
    return false;
  }
  // Moved out first: if the frame is the last one, the next line then moves an empty pointer onto
  // itself. Freeing A from A, B, C leaves C, B.
  std::unique_ptr<HostFrame> frame = std::move(*found);
  *found = std::move(frames_.back());
  frames_.pop_back();
  if (spareFrames_.size() < kSpareFrames) spareFrames_.push_back(std::move(frame));
  return true;
}

int32_t Host::ShowAlert(std::string caption, std::string text, uint32_t style) {
  Alert alert{std::move(caption), std::move(text), style, 0};
  alert.answer = alertAnswerer_ ? alertAnswerer_(alert) : platform::ClosedMessageBoxAnswer(style);
  // Stored only after the answer, so an answerer reading Alerts() does not find its own box there
  // yet.
  alerts_.push_back(alert);
  return alerts_.back().answer;
}

void Host::SetStringResource(uint32_t id, std::string text) {
  for (auto& [knownId, knownText] : strings_) {
    if (knownId == id) {
      knownText = std::move(text);
      return;
    }
  }
  strings_.emplace_back(id, std::move(text));
}

const std::string* Host::StringResource(uint32_t id) const {
  for (const auto& [knownId, text] : strings_) {
    // Points into strings_, so adding another resource can invalidate it.
    if (knownId == id) return &text;
  }
  return nullptr;
}

bool Host::Admit(EntryId entry) {
  if (std::this_thread::get_id() != thread_) ++callsOffThread_;
  EntryBookkeeping& kept = entries_[IndexOf(entry)];
  ++kept.calls;
  const uint64_t number = ++kept.received;
  if (number < kept.refuseFirst || number > kept.refuseLast) return true;
  ++kept.refused;
  return false;
}

void Host::LogArgument(EntryCall& call, const LoggedBytes& bytes) {
  LogArgument(call, bytes.address);
  if (bytes.address == nullptr) return;
  const auto* first = static_cast<const uint8_t*>(bytes.address);
  call.record.assign(first, first + bytes.size);
}

void Host::LogArgument(EntryCall& call, const LoggedText& text) {
  LogArgument(call, text.address);
  if (text.address != nullptr) call.text = text.address;
}

uint64_t Host::CallCount(std::string_view entry) const {
  const std::optional<EntryId> id = FindEntryId(entry);
  if (!id) throw std::invalid_argument("the host has no entry " + std::string(entry));
  return CallCount(*id);
}

std::map<std::string, uint64_t> Host::CallCounts() const {
  std::map<std::string, uint64_t> counts;
  for (size_t index = 0; index < kEntryCount; ++index) {
    if (entries_[index].calls > 0) counts.emplace(kEntryNames[index], entries_[index].calls);
  }
  return counts;
}

void Host::ClearCallCounts() {
  for (EntryBookkeeping& kept : entries_) kept.calls = 0;
}

void Host::LogCalls(bool on) {
  if (on) {
    calls_.clear();
    dataRecordCalls_.clear();
  }
  loggingCalls_ = on;
}

void Host::Refuse(EntryId entry, uint64_t nthCall) {
  if (nthCall == 0) throw std::invalid_argument("calls are counted from 1");
  EntryBookkeeping& kept = entries_[IndexOf(entry)];
  // After 5 calls received, nthCall 2 gives the range 7 to 7: the sixth call passes and the
  // seventh is refused.
  kept.refuseFirst = kept.received + nthCall;
  kept.refuseLast = kept.refuseFirst;
}

void Host::RefuseFrom(EntryId entry, uint64_t nthCall) {
  Refuse(entry, nthCall);
  entries_[IndexOf(entry)].refuseLast = kNever;
}

void Host::StopRefusing(EntryId entry) {
  // An empty range, first above last, lets calls pass again; the count of refusals stays.
  entries_[IndexOf(entry)].refuseFirst = kNever;
  entries_[IndexOf(entry)].refuseLast = 0;
}

}  // namespace finalehost
