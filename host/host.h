// The state of the substitute host that its entry points work on, and what it keeps count of
// for its user and its tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace finalehost {

// A message box that a plug-in raised, with the answer it got.
struct Alert {
  std::string caption;
  std::string text;
  uint32_t style = 0;
  int32_t answer = 0;
};

class Host {
 public:
  // The host of this process.
  static Host& Current();

  // Message boxes. The answerer decides the button; without one, a box answers as if closed.
  using AlertAnswerer = std::function<int32_t(const Alert&)>;
  void SetAlertAnswerer(AlertAnswerer answerer) { alertAnswerer_ = std::move(answerer); }
  int32_t ShowAlert(std::string caption, std::string text, uint32_t style);
  const std::vector<Alert>& Alerts() const { return alerts_; }
  void ClearAlerts() { alerts_.clear(); }

  // Beeps the plug-in asked for, by sound.
  std::vector<uint32_t>& Beeps() { return beeps_; }

  // String resources that LoadStringA answers.
  void SetStringResource(uint32_t id, std::string text);
  const std::string* StringResource(uint32_t id) const;

 private:
  AlertAnswerer alertAnswerer_;
  std::vector<Alert> alerts_;
  std::vector<uint32_t> beeps_;
  std::vector<std::pair<uint32_t, std::string>> strings_;
};

}  // namespace finalehost
