#include "host/file/textfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace finalehost {

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  text = std::move(contents).str();
  return true;
}

bool WriteTextFileAtomically(const std::string& path, const std::string& text,
                             std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = path + ": cannot write " + temporary.string() + ": " + std::strerror(errno);
      return false;
    }
    file << text;
    file.flush();
    if (!file) {
      error = path + ": cannot write " + temporary.string();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code failure;
  fs::rename(temporary, target, failure);
  if (failure) {
    error = path + ": cannot replace: " + failure.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace finalehost
