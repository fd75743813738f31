/*
 * Decides what the plug-in gets back from a message box and prints the exchange: caption, buttons,
 * text and then the answer. A yes/no box takes a fixed answer first, then one typed at the prompt,
 * then that of a closed box. Whether an alert counts as a refusal is judged separately, from its
 * style and caption alone, and has no effect on the answer.
 */
#include "host/cli/alerts.h"

#include <cctype>
#include <iostream>

#include "host/host.h"
#include "platform/platform.h"

namespace finalehost::cli {

namespace {

void Say(std::FILE* out, const std::string& text) {
  if (out != nullptr) std::fputs(text.c_str(), out);
}

// A yes or a no typed at the prompt, asked again until one comes; closed at the input's end.
int32_t AskYesOrNo(std::FILE* shown, int32_t closed) {
  // `shown` must not be null here; `AnswerAlert` sees to that before it prompts. Only the
  // spellings below are taken, so "YES" asks again.
  for (;;) {
    Say(shown, "Yes or No? ");
    // The prompt has no newline, so a buffered stream could hold it back while the read waits.
    std::fflush(shown);
    std::string line;
    if (!std::getline(std::cin, line)) return closed;
    if (line == "y" || line == "yes" || line == "Y" || line == "Yes") return platform::kAnswerYes;
    if (line == "n" || line == "no" || line == "N" || line == "No") return platform::kAnswerNo;
  }
}

}  // namespace

bool IsErrorAlert(const Alert& alert) {
  // The icon is the second hex digit of the style (MB_ICONMASK).
  constexpr uint32_t kIconMask = 0xF0;
  // A box that offers a choice is no refusal, whatever its icon or caption.
  if ((alert.style & platform::kMessageBoxButtonMask) != platform::kMessageBoxOk) return false;
  if ((alert.style & kIconMask) == platform::kMessageBoxIconError) return true;
  // The caption's words, in any case: "Error", "Input Error", "ERROR:".
  std::string word;
  // Runs one step past the end and reads a space there, so that a last word is compared too. In
  // "Input Error", "input" is dropped at the space and "error" matches at that extra step;
  // "Terror" is a different word and does not match.
  for (size_t i = 0; i <= alert.caption.size(); ++i) {
    const char c = i < alert.caption.size() ? alert.caption[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (word == "error" || word == "errors") return true;
    word.clear();
  }
  return false;
}

const char* ButtonsOf(uint32_t style) {
  switch (style & platform::kMessageBoxButtonMask) {
    case platform::kMessageBoxOk: return "OK";
    case platform::kMessageBoxOkCancel: return "OK, Cancel";
    case platform::kMessageBoxYesNoCancel: return "Yes, No, Cancel";
    case platform::kMessageBoxYesNo: return "Yes, No";
    default: return "?";
  }
}

const char* AnswerName(int32_t answer) {
  switch (answer) {
    case platform::kAnswerOk: return "OK";
    case platform::kAnswerCancel: return "Cancel";
    case platform::kAnswerYes: return "Yes";
    case platform::kAnswerNo: return "No";
    default: return "closed";
  }
}

int32_t AnswerAlert(const Alert& alert, const Answering& answering, std::FILE* shown) {
  const bool question =
      (alert.style & platform::kMessageBoxButtonMask) == platform::kMessageBoxYesNo;
  const bool prompt = question && answering.answer.empty() && answering.prompt;
  // Done before the first line is printed, so the question's text appears along with its prompt.
  // An alert that needs no typing stays silent when `shown` is null.
  if (shown == nullptr && prompt) shown = stderr;
  Say(shown, "\n[" + alert.caption + "] (" + ButtonsOf(alert.style) + ")\n" + alert.text + "\n");
  int32_t result = platform::kAnswerOk;
  if (question) {
    const int32_t closed = platform::ClosedMessageBoxAnswer(alert.style);
    result = answering.answer == "yes" ? platform::kAnswerYes
             : answering.answer == "no" ? platform::kAnswerNo
             : prompt                   ? AskYesOrNo(shown, closed)
                                        : closed;
  }
  Say(shown, std::string("-> ") + AnswerName(result) + "\n");
  return result;
}

}  // namespace finalehost::cli
