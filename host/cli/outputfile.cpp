#include "host/cli/outputfile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/file/filelock.h"
#ifndef _WIN32
#include "host/file/mxlcontainer.h"
#endif

namespace finalehost::cli {

namespace {

// The format a file's name says, when it says one.
std::optional<DocumentFormat> FormatOfName(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".mxl") return DocumentFormat::CompressedMusicXml;
  if (extension == ".musicxml" || extension == ".xml") return DocumentFormat::MusicXml;
  return std::nullopt;
}

}  // namespace

bool NameTheSameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  return a == b || std::filesystem::equivalent(a, b, failed);
}

bool MayWrite(const std::string& target, bool force, const std::string& writtenBack,
              std::string& error) {
  namespace fs = std::filesystem;
  if (force || target == "-") return true;
  std::error_code failed;
  if (!fs::exists(fs::symlink_status(target, failed)) || fs::is_directory(target, failed)) {
    return true;
  }
  if (!writtenBack.empty() && NameTheSameFile(target, writtenBack)) return true;
  error = target + ": already exists; give --force to replace it";
  return false;
}

bool LockForWriting(const std::string& target, FileLock& lock, std::string& error) {
  if (target == "-") return true;
  return lock.Lock(
      target,
      [&target] {
        std::fprintf(stderr, "Waiting for another program to finish with %s (it holds its lock)\n",
                     target.c_str());
      },
      error);
}

bool FormatToWrite(const std::string& target, DocumentFormat read, DocumentFormat& format,
                   std::string& error) {
  format = read;
  const std::optional<DocumentFormat> named = target == "-" ? std::nullopt : FormatOfName(target);
  if (!named) return true;
  if (read == DocumentFormat::Score) {
    error = target + ": a MusicXML name, but the document is a score file, which run writes "
                     "back as a score file only (export writes one as MusicXML)";
    return false;
  }
  format = *named;
  return true;
}

bool WriteAs(DocumentFormat format, DocumentFile& file, std::string& error) {
  if (format == file.format) return true;
#ifdef _WIN32
  error = DocumentFileName(file.path) + ": this build of the host writes score files only";
  return false;
#else
  if (format == DocumentFormat::CompressedMusicXml) {
    std::string archive;
    if (!MakeMxlArchive(file.original, DocumentFileName(file.path), archive, error)) {
      return false;
    }
    file.container = std::move(archive);
    file.containerScore = kMxlScoreName;
  } else {
    file.container.clear();
    file.containerScore.clear();
  }
  file.format = format;
  return true;
#endif
}

}  // namespace finalehost::cli
