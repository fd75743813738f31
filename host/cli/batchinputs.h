// The score files of a run over many: the files named, and the score files inside the folders
// named, found in a stable order.
#pragma once

#include <string>
#include <vector>

namespace finalehost::cli {

// One file to run on: its path, and where it stands within what was named (the tree -o FOLDER
// repeats): a file named by itself stands by its name, a file found in a folder by its path
// within that folder, under the folder's own name when several names were given.
struct BatchFile {
  std::string path;
  std::string relative;
};

// What is looked for in a folder: files whose name ends in .musicxml, .xml, .mxl or .json (in
// any case) and, when `pattern` is given, matches it (a shell pattern: against the file's name,
// or against its path within the folder when it holds a '/').
struct ScoreFileFilter {
  std::string pattern;
  // A folder left out of the walk (-o FOLDER, which holds what a run writes); empty for none.
  std::string skippedFolder;
  bool Takes(const std::string& name, const std::string& relative) const;
};

// Whether `names` is one document, run as ever: one name, standard input or no folder.
bool NamesOneDocument(const std::vector<std::string>& names);

// The files of `names`: a file (or a name that is not there: it fails on its own, as the run
// of one file fails) is taken as named; a folder is walked through its subfolders, hidden files
// and folders (a name that starts with '.') left out, links followed but a folder reached twice
// (a link loop) walked once. The files come sorted by path, each file once however often it is
// named. False with the error for a folder that cannot be read or that holds no score file,
// and for standard input ('-') among the names.
bool FindScoreFiles(const std::vector<std::string>& names, const ScoreFileFilter& filter,
                    std::vector<BatchFile>& files, std::string& error);

}  // namespace finalehost::cli
