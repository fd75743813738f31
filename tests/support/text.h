// Small text helpers of the tests.
#pragma once

#include <string>

namespace testsupport {

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace testsupport
