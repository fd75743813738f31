// Messages quote what they refuse ('1e999', "abc"): a quote is cut to a few dozen characters,
// so that an error about a number ten megabytes long is still one line that names the file.
#pragma once

#include <cstddef>
#include <string>

namespace finalehost {

inline constexpr size_t kLongestQuote = 40;

// `message` with each quoted text ('...' or "...", the opening quote not inside a word, the
// closing one not followed by one) of more than `longest` bytes cut to its first `longest`
// (whole UTF-8 characters) and "...". A quote left open runs to the end of the message.
std::string ShortenQuotes(const std::string& message, size_t longest = kLongestQuote);

}  // namespace finalehost
