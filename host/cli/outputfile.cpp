/*
 * Settles what has to be clear before a document or report is written: whether the target may be
 * replaced, which format it gets, and that no other program writes it meanwhile. It also keeps the
 * old file as a backup, under its name with "~" added. The steps that can refuse return false with
 * the reason in `error`. A target of "-" is standard output, so there is no file to check, lock or
 * back up.
 */
#include "host/cli/outputfile.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/file/filecalls.h"
#include "host/file/filelock.h"
#include "host/file/textfile.h"
#ifndef _WIN32
#include "host/file/mxlcontainer.h"
#endif

namespace finalehost::cli {

namespace {

namespace fs = std::filesystem;

// The format a file's name says, when it says one.
std::optional<DocumentFormat> FormatOfName(const std::string& name) {
  // Only the last extension counts, in either case of letters: "Song.MXL" is compressed MusicXML,
  // while "song.mxl.json" names no format here.
  std::string extension = fs::path(name).extension().string();
  // The cast matters for bytes above 127, as in UTF-8 names: tolower is undefined for a negative
  // char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".mxl") return DocumentFormat::CompressedMusicXml;
  if (extension == ".musicxml" || extension == ".xml") return DocumentFormat::MusicXml;
  return std::nullopt;
}

// The backup's temporary file is new, and never a file or a link already at its name.
#if defined(_WIN32)
constexpr int kNewFileFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
constexpr int kNewFileMode = _S_IREAD | _S_IWRITE;
#else
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kNewFileMode = 0600;  // until it has the permissions of the file it keeps
#endif

// A copy of the file at `real` as the new file `copy`, synced, with the permissions of `real`.
std::string CopyFile(const std::string& real, const std::string& copy, FileCalls& calls) {
  std::string bytes;
  std::string reason;
  if (!ReadTextFile(real, bytes, reason)) return reason;
  int failure = 0;
  const int descriptor = calls.Open(copy, kNewFileFlags, kNewFileMode, failure);
  // Returns without the Remove below: when the open fails because the name is taken, the file
  // there is not this function's to delete.
  if (descriptor < 0) return std::strerror(failure);
  // Each step runs only while no earlier one has failed. The descriptor is closed in any case, and
  // a failure to close counts only when there is no earlier reason. A copy that failed is removed.
  reason = calls.Write(descriptor, bytes.data(), bytes.size());
  if (reason.empty()) reason = calls.KeepPermissionsOf(real, descriptor);
  if (reason.empty()) reason = calls.Sync(descriptor);
  const std::string closed = calls.Close(descriptor);
  if (reason.empty()) reason = closed;
  if (!reason.empty()) calls.Remove(copy);
  return reason;
}

// A new name beside `real` for the backup before it is renamed into place: the file itself
// by a second name where the file system can, else a copy. Empty with `reason` when neither.
std::string TemporaryBackup(const std::string& real, std::string& reason) {
  const fs::path folder = fs::path(real).parent_path();
  // The process id keeps hosts working in the same folder apart: process 4711 tries
  // ".finalehost.backup.4711.0.tmp" first, then the same with 1, up to 99.
  const std::string prefix = ".finalehost.backup." + std::to_string(CurrentProcessId()) + ".";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string temporary = (folder / (prefix + std::to_string(attempt) + ".tmp")).string();
    std::error_code failed;
    // Looks at the name itself without following it, so a link that leads nowhere counts as taken
    // too.
    if (fs::exists(fs::symlink_status(temporary, failed))) continue;
    fs::create_hard_link(real, temporary, failed);
    if (!failed) return temporary;
    // The name was taken between the check and the link, so the next number is tried.
    if (failed == std::errc::file_exists) continue;
    reason = CopyFile(real, temporary, SystemFileCalls());
    if (reason.empty()) return temporary;
    // CopyFile removes its own failed copy, so a file at this name points to one that came in
    // between, and the next number is tried. Any other failure ends the search with the reason
    // CopyFile gave.
    if (fs::exists(fs::symlink_status(temporary, failed))) continue;
    return {};
  }
  reason = "no free temporary name beside it";
  return {};
}

}  // namespace

bool NameTheSameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  // Compares the files, not the spelling, so links to one file match as well. An error, as when
  // neither path exists, gives false.
  return a == b || fs::equivalent(a, b, failed);
}

bool KeepBackup(const std::string& target, std::string& backup, std::string& error) {
  backup.clear();
  if (target == "-") return true;
  std::string real;
  std::string reason;
  // The backup goes beside the path found here, not beside a link given as the target.
  if (!FollowLinks(target, real, reason)) {
    error = target + ": cannot keep a backup: " + reason;
    return false;
  }
  std::error_code failed;
  // No file to keep: a new one, or what the writer refuses (a directory, a device).
  if (!fs::is_regular_file(fs::status(real, failed))) return true;
  const std::string kept = real + "~";
  // A file cannot be renamed over a directory; this is found out before any temporary file is
  // made.
  if (fs::is_directory(fs::symlink_status(kept, failed))) {
    error = kept + ": cannot keep a backup there: it is a directory";
    return false;
  }
  const std::string temporary = TemporaryBackup(real, reason);
  if (temporary.empty()) {
    error = kept + ": cannot keep a backup: " + reason;
    return false;
  }
  // An older backup keeps its name until this rename, so a failure in the steps above leaves it as
  // it was.
  reason = SystemFileCalls().Rename(temporary, kept);
  if (!reason.empty()) {
    SystemFileCalls().Remove(temporary);
    error = kept + ": cannot keep a backup: " + reason;
    return false;
  }
  backup = kept;
  return true;
}

bool MayWritePage(const std::string& page, bool force, const std::vector<std::string>& documents,
                  std::string& error) {
  // Comes before the check that --force switches off, so not even --force lets the report replace
  // one of the documents.
  for (const std::string& document : documents) {
    if (document != "-" && NameTheSameFile(page, document)) {
      error = page + ": the report would replace the document; name another file";
      return false;
    }
  }
  return MayWrite(page, force, "", error);
}

bool MayWrite(const std::string& target, bool force, const std::string& writtenBack,
              std::string& error) {
  if (force || target == "-") return true;
  std::error_code failed;
  // A link that leads nowhere counts as existing, since it is not followed. A directory passes
  // here and is left for the writer to refuse.
  if (!fs::exists(fs::symlink_status(target, failed)) || fs::is_directory(target, failed)) {
    return true;
  }
  // Replacing the file at `writtenBack` needs no --force, even when the target names it by another
  // path.
  if (!writtenBack.empty() && NameTheSameFile(target, writtenBack)) return true;
  error = target + ": already exists; give --force to replace it";
  return false;
}

bool LockForWriting(const std::string& target, FileLock& lock, std::string& error) {
  if (target == "-") return true;
  return lock.Lock(
      target,
      [&target] {
        // Goes to standard error, so that it does not mix with a document or report on standard
        // output.
        std::fprintf(stderr, "Waiting for another program to finish with %s (it holds its lock)\n",
                     target.c_str());
      },
      error);
}

bool FormatToWrite(const std::string& target, DocumentFormat read, DocumentFormat& format,
                   std::string& error) {
  // Set first, so a target whose name says no format keeps the one read: a compressed document
  // written to "out" stays compressed.
  format = read;
  const std::optional<DocumentFormat> named = target == "-" ? std::nullopt : FormatOfName(target);
  if (!named) return true;
  // A score document is refused under a name such as "out.xml", while plain MusicXML written to
  // "out.mxl" takes the format of the name.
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
  // Keeps the container in step with the format: a compressed file gets a new archive made from
  // `original`, otherwise the old archive is dropped. The format is set last, so when the archive
  // cannot be made the file keeps its format and container.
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
