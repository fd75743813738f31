/*
 * Picks a Default Tuplet Definition from another file or from settings by name, and stores one in
 * a document. ChosenDefinition leaves the document as it is; a caller passes its result to
 * UseDefinition to make the change.
 */
#include "host/document/tupletrecords.h"
#include "host/cli/definitionsource.h"

#include <filesystem>
#include <system_error>

#include "boundary/tags.h"
#include "host/cli/tupletplaces.h"
#include "host/document/document.h"
#include "host/documentfile.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace finalehost::cli {

namespace {

// The definition of a document that holds none: what the MusicXML import gives a file without
// one (placement manual, number style number, shape bracket).
EDTTuplet2005 PlainDefinition() {
  EDTTuplet2005 definition{};
  EncodeTupletStyles({0, 1, 1, 0}, definition);
  return definition;
}

}  // namespace

bool ChosenDefinition(const std::string& source, const Document& document,
                      EDTTuplet2005& definition, std::string& error) {
  std::error_code failure;
  // An existing path wins over settings text spelled the same, and "-" goes straight to the
  // settings. With the error code, a failed lookup counts as no file instead of throwing.
  if (source != "-" && std::filesystem::exists(source, failure)) {
    DocumentFile file;
    if (!ReadDocumentFile(source, file, error)) {
      error = "--definition: " + error;
      return false;
    }
    if (!FindTupletDefinition(file.document.records, definition)) {
      error = "--definition: " + source + " holds no Default Tuplet Definition";
      return false;
    }
    return true;
  }
  // Filled before the settings are read, because they change only what they name: "placement
  // above" alone keeps the other styles from here.
  if (!FindTupletDefinition(document.records, definition)) definition = PlainDefinition();
  std::string reason;
  if (!ReadTupletSettings(source, definition, reason)) {
    error = "--definition: '" + source + "' is no file, nor settings by name as show prints them: " + reason;
    return false;
  }
  return true;
}

void UseDefinition(Document& document, const EDTTuplet2005& definition) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
  document.records.Put(tags::kTupletPrefs, ItemKey(0), RecordBytes(bytes, bytes + sizeof definition));
}

}  // namespace finalehost::cli
