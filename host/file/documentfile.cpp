/*
 * Hands document reads and writes to the score-file functions, using neither the read options nor,
 * when writing, the DocumentFile.
 */
#include "host/file/documentfile.h"

#include "host/file/scorefile.h"

namespace finalehost {

bool ReadDocumentFile(const std::string& path, DocumentFile& file, std::string& error,
                      const DocumentReadOptions&) {
  // Filled apart from `file`, so a failed read leaves the caller's object as it was.
  DocumentFile read;
  read.path = path;
  read.format = DocumentFormat::Score;
  if (!ReadScoreFile(path, read.document, error)) return false;
  file = std::move(read);
  return true;
}

bool WriteDocumentFile(const std::string& path, const DocumentFile&, const Document& document,
                       std::string& error) {
  return WriteScoreFile(path, document, error);
}

}  // namespace finalehost
