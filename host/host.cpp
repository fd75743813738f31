#include "host/host.h"

#include "platform/platform.h"

namespace finalehost {

Host& Host::Current() {
  static Host host;
  return host;
}

Host::Host() { Reset(); }

void Host::Reset() {
  documents_.clear();
  frames_.clear();
  framesHandedOut_ = 0;
  openEdits_.clear();
  alerts_.clear();
  beeps_.clear();
  callCounts_.clear();
  recordDataCalls_ = false;
  version_ = kDefaultVersion;
  dataRecordCalls_.clear();
  alertAnswerer_ = nullptr;
  strings_.clear();
  window_ = {};
  clipboard_.clear();
  nextClipboardToken_ = 1;
  fonts_ = {{0, "Times New Roman"}, {1, "Maestro"}, {2, "Arial"}, {3, "Finale Maestro"}};
  currentDocument_ = 0;
  AddDocument(Document{});
}

Document& Host::CurrentDocument() {
  Document* document = FindDocument(currentDocument_);
  return document != nullptr ? *document : *documents_.front();
}

Document* Host::FindDocument(int16_t number) {
  for (auto& document : documents_) {
    if (document->number == number) return document.get();
  }
  return nullptr;
}

Document& Host::AddDocument(Document document) {
  int16_t number = 1;
  while (FindDocument(number) != nullptr) ++number;
  document.number = number;
  documents_.push_back(std::make_unique<Document>(std::move(document)));
  currentDocument_ = number;
  return *documents_.back();
}

void Host::SetCurrentDocument(int16_t number) {
  if (FindDocument(number) != nullptr) currentDocument_ = number;
}

HostFrame* Host::FindFrame(const EXTGF2005a* record) {
  auto found = frames_.find(record);
  return found == frames_.end() ? nullptr : found->second.get();
}

HostFrame& Host::AddFrame(std::unique_ptr<HostFrame> frame) {
  ++framesHandedOut_;
  const EXTGF2005a* key = &frame->record;
  return *frames_.emplace(key, std::move(frame)).first->second;
}

void Host::FreeFrame(const EXTGF2005a* record) { frames_.erase(record); }

int32_t Host::ShowAlert(std::string caption, std::string text, uint32_t style) {
  Alert alert{std::move(caption), std::move(text), style, 0};
  alert.answer = alertAnswerer_ ? alertAnswerer_(alert) : platform::ClosedMessageBoxAnswer(style);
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
    if (knownId == id) return &text;
  }
  return nullptr;
}

uint64_t Host::CallCount(const std::string& entry) const {
  auto found = callCounts_.find(entry);
  return found == callCounts_.end() ? 0 : found->second;
}

}  // namespace finalehost
