#include "host/host.h"

#include "platform/platform.h"

namespace finalehost {

Host& Host::Current() {
  static Host host;
  return host;
}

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

}  // namespace finalehost
