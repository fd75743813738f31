// The messages that a plug-in shows through the host's FX_AlertMessage entry: in practice the
// developer warnings of the plug-in's host call layer. The host keeps them, in order, for its
// command line and its tests (Host::Messages), and forgets them when it is reset.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace finalehost {

// One FX_AlertMessage call, with the words passed beside the text.
struct HostMessage {
  uint32_t first = 0;
  uint16_t second = 0;
  uint32_t third = 0;
  std::string text;
  uint32_t version = 0;
};

class HostMessages {
 public:
  void Record(HostMessage message) { messages_.push_back(std::move(message)); }
  const std::vector<HostMessage>& All() const { return messages_; }

 private:
  std::vector<HostMessage> messages_;
};

}  // namespace finalehost
