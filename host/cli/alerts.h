// The plug-in's alerts as run shows and answers them, and which of them refuse the command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace finalehost {
struct Alert;
}  // namespace finalehost

namespace finalehost::cli {

// Whether the plug-in refused its command with this alert: a box with the OK button alone
// whose icon is the error icon or whose caption names an error ("Error", "Input Error"). A
// report (no icon, an information icon) and a question are no refusal.
bool IsErrorAlert(const Alert& alert);

// The buttons of a box ("OK", "Yes, No", ...) and an answer ("OK", "Yes", "No", "closed").
const char* ButtonsOf(uint32_t style);
const char* AnswerName(int32_t answer);

// How the plug-in's questions are answered: `answer` ("yes", "no"), else at the prompt when
// `prompt` (the input is a terminal that the document does not come from), else as a closed
// box.
struct Answering {
  std::string answer;
  bool prompt = false;
};

// Shows an alert on `shown` and answers it. With nowhere to show it (null, as under --json),
// a question asked at the prompt is shown on standard error.
int32_t AnswerAlert(const Alert& alert, const Answering& answering, std::FILE* shown);

}  // namespace finalehost::cli
