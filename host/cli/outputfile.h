// The file a command writes: whether it may replace what is there, and the lock that keeps
// other programs' writes of it waiting while the command runs.
#pragma once

#include <string>
#include <vector>

#include "host/documentfile.h"

namespace finalehost {
class FileLock;
}  // namespace finalehost

namespace finalehost::cli {

// The one rule of every command that writes a file: it replaces an existing file only with
// --force (`force`). Standard output ("-"), a name that is not there yet, and `writtenBack` (the
// document a command writes back into in place, by any name that leads to it; empty for none)
// are never in the way, nor is a directory, left to the writer, which refuses it and says why.
// A link counts as there even when it points nowhere: writing would create its target. False
// with the error otherwise.
bool MayWrite(const std::string& target, bool force, const std::string& writtenBack,
              std::string& error);

// Whether `a` and `b` name one file: the same name, or names that lead to one file.
bool NameTheSameFile(const std::string& a, const std::string& b);

// Whether the HTML page of --report may go to the file `page`: never over one of `documents`
// (the document a command reads, and the one it writes; "-" stands for none), even with
// --force, else by the rule of MayWrite. Standard output is the caller's to decide.
bool MayWritePage(const std::string& page, bool force, const std::vector<std::string>& documents,
                  std::string& error);

// Locks the file a command is about to write (host/file/filelock.h) for as long as `lock`
// lives, saying on standard error when it waits for another program that holds it. Nothing is
// locked for standard output ("-") or a file that is not there yet.
bool LockForWriting(const std::string& target, FileLock& lock, std::string& error);

// Before `target` is replaced, keeps the file there as NAME~ beside it, NAME being the file a
// link at `target` leads to: that file itself, by a second name (a hard link), or where the
// file system has none a copy of it, synced, with its permissions. The backup is made under a
// temporary name and renamed into place, so NAME~ is always a whole file: the one before, or
// the backup of an earlier run, which it replaces; a directory at NAME~ is refused. Nothing is
// kept for standard output or a name with no file yet (`backup` stays empty). False with the
// error when the backup cannot be made.
bool KeepBackup(const std::string& target, std::string& backup, std::string& error);

// The format run writes its document in to `target`, given by -o: the one its name says (.mxl
// compressed MusicXML, .musicxml or .xml plain MusicXML, in any case), else, and for standard
// output, `read`, the document's own. False with the error where the name says MusicXML and
// the document is a score file, which run writes back as a score file only.
bool FormatToWrite(const std::string& target, DocumentFormat read, DocumentFormat& format,
                   std::string& error);

// Makes `file`, a MusicXML document as read, write back in `format`: plain as the score's own
// text, compressed as a new archive that holds it (host/file/mxlcontainer.h).
bool WriteAs(DocumentFormat format, DocumentFile& file, std::string& error);

}  // namespace finalehost::cli
