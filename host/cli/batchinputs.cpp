/*
 * Turns the names given on a command line into one sorted list of files without repeats.
 * FindScoreFiles sends folders through a single FolderWalk, whose set of visited folders is shared
 * by the whole call, and appends files named directly without asking the filter. The walk and the
 * last pass both compare device and inode instead of path text, so links and different spellings
 * of one file fall together. A failure comes back as false with a text, and the list may then hold
 * part of a result.
 */
#include "host/cli/batchinputs.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "host/documentfile.h"

namespace finalehost::cli {

namespace fs = std::filesystem;

namespace {

// The size check has to come first, or the range would begin before the start of a shorter name.
// The casts keep tolower defined for bytes above 127, as UTF-8 names hold.
bool EndsWithInAnyCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// A file or folder by its device and inode: how a folder reached again through a link is known.
using FileIdentity = std::pair<dev_t, ino_t>;

// stat follows links, so a link and its target give the same pair. On false `identity` is left as
// it was.
bool IdentityOf(const fs::path& path, FileIdentity& identity) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

// Keeps references to the filter and the list, so both must outlive it.
class FolderWalk {
 public:
  FolderWalk(const ScoreFileFilter& filter, std::vector<BatchFile>& files)
      : filter_(filter), files_(files) {
    // The skipped folder counts as visited before the walk starts, so Walk turns back from it by
    // whatever path it is reached. If it does not exist yet there is nothing to leave out.
    FileIdentity skipped{};
    if (!filter.skippedFolder.empty() && IdentityOf(filter.skippedFolder, skipped)) {
      visited_.insert(skipped);
    }
  }

  // Whether `folder` was walked already (named twice, or reached through a link before).
  bool Walked(const fs::path& folder) const {
    FileIdentity identity{};
    return IdentityOf(folder, identity) && visited_.count(identity) > 0;
  }

  // Walks `folder`, naming each file found `prefix` and its path within the folder.
  bool Walk(const fs::path& folder, const fs::path& within, const std::string& prefix,
            std::string& error) {
    FileIdentity identity{};
    // The folder is noted before its children are read, so a link from below back to it ends the
    // recursion here.
    if (!IdentityOf(folder, identity) || !visited_.insert(identity).second) return true;
    std::error_code failed;
    fs::directory_iterator entries(folder, failed);
    if (failed) {
      error = folder.string() + ": cannot read the folder: " + failed.message();
      return false;
    }
    std::vector<fs::path> children;
    for (; entries != fs::directory_iterator(); entries.increment(failed)) {
      if (failed) break;
      children.push_back(entries->path());
    }
    // A failed increment turns the iterator into the end iterator, which stops the loop just as a
    // finished listing does. The error code alone tells the two apart.
    if (failed) {
      error = folder.string() + ": cannot read the folder: " + failed.message();
      return false;
    }
    for (const fs::path& child : children) {
      const std::string name = child.filename().string();
      if (name.empty() || name[0] == '.') continue;
      const fs::path relative = within / name;
      std::error_code ignored;
      // Links are followed: a link to a folder is walked (once), a link to a file taken.
      const fs::file_status status = fs::status(child, ignored);
      // A dangling link is neither a folder nor a regular file and is passed over without an
      // error.
      if (fs::is_directory(status)) {
        if (!Walk(child, relative, prefix, error)) return false;
      } else if (fs::is_regular_file(status) && filter_.Takes(name, relative.generic_string())) {
        // With several names, "in/scores" holding bach/a.xml gives the path "in/scores/bach/a.xml"
        // and the relative name "scores/bach/a.xml". With one name the prefix is empty, leaving
        // "bach/a.xml".
        files_.push_back({child.string(), prefix + relative.generic_string()});
      }
    }
    return true;
  }

 private:
  const ScoreFileFilter& filter_;
  std::vector<BatchFile>& files_;
  std::set<FileIdentity> visited_;
};

// The name a folder's files stand under when several names are given: its own name.
std::string FolderName(const std::string& folder) {
  fs::path path = fs::path(folder).lexically_normal();
  // Names such as "." or "scores/" have no last part to use, so the absolute path is resolved to
  // find one. "/" still has none and becomes "root".
  if (path.filename().empty() || path.filename() == "." || path.filename() == "..") {
    std::error_code ignored;
    path = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  }
  std::string name = path.filename().string();
  return name.empty() ? std::string("root") : name;
}

}  // namespace

bool ScoreFileFilter::Takes(const std::string& name, const std::string& relative) const {
  const bool score = EndsWithInAnyCase(name, ".musicxml") || EndsWithInAnyCase(name, ".xml") ||
                     EndsWithInAnyCase(name, ".mxl") || EndsWithInAnyCase(name, ".json");
  if (!score) return false;
  if (pattern.empty()) return true;
  if (pattern.find('/') != std::string::npos) {
    return fnmatch(pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0;
  }
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

bool NamesOneDocument(const std::vector<std::string>& names) {
  std::error_code ignored;
  return names.size() == 1 && (StandardStreamPath(names[0], StandardStream::Input) == "-" ||
                               !fs::is_directory(names[0], ignored));
}

bool FindScoreFiles(const std::vector<std::string>& names, const ScoreFileFilter& filter,
                    std::vector<BatchFile>& files, std::string& error) {
  // This check covers the whole list before any walk, so the refusal leaves `files` untouched.
  for (const std::string& name : names) {
    if (StandardStreamPath(name, StandardStream::Input) == "-") {
      error = "standard input ('-') cannot be one of several documents";
      return false;
    }
  }
  FolderWalk walk(filter, files);
  const bool several = names.size() > 1;
  for (const std::string& name : names) {
    std::error_code ignored;
    if (!fs::is_directory(name, ignored)) {
      files.push_back({name, fs::path(name).filename().string()});
      continue;
    }
    // Without this, a folder named twice would add nothing the second time and be reported as
    // holding no score file.
    if (walk.Walked(name)) continue;
    const size_t before = files.size();
    const std::string prefix = several ? FolderName(name) + "/" : std::string();
    if (!walk.Walk(name, fs::path(), prefix, error)) return false;
    if (files.size() == before) {
      error = name + ": the folder holds no score file (.musicxml, .xml, .mxl, .json" +
              (filter.pattern.empty() ? std::string(")") : ") named " + filter.pattern);
      return false;
    }
  }
  // Sorting comes before repeats are dropped, so the path that sorts first is kept: of a.xml and
  // its link b.xml, a.xml stays.
  std::stable_sort(files.begin(), files.end(),
                   [](const BatchFile& a, const BatchFile& b) { return a.path < b.path; });
  // One file named twice (or by two names: a link, a folder and a file in it) runs once.
  std::set<FileIdentity> seen;
  std::set<std::string> seenMissing;
  std::vector<BatchFile> once;
  for (BatchFile& file : files) {
    FileIdentity identity{};
    // A path that stat cannot read has no identity, so its text stands in for one.
    const bool fresh = IdentityOf(file.path, identity) ? seen.insert(identity).second
                                                       : seenMissing.insert(file.path).second;
    if (fresh) once.push_back(std::move(file));
  }
  files = std::move(once);
  return true;
}

}  // namespace finalehost::cli
