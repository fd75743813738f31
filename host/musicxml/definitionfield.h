// Where a MusicXML file keeps the document's Default Tuplet Definition: in the place MusicXML
// gives an application's own data, which every other reader passes over,
//
//   <identification><miscellaneous>
//     <miscellaneous-field name="mivo-score.defaultTuplet">{"placement": 0, ...}</...>
//
// as the score format writes `defaultTuplet` (docs/score-format.md): the same field names and
// values, on one line.
#pragma once

#include <string>

#include "boundary/records.h"

namespace finalehost {

// The `name` of the <miscellaneous-field> that holds the definition.
inline constexpr const char* kDefinitionFieldName = "mivo-score.defaultTuplet";

// The definition as the field's text.
std::string DefinitionFieldText(const EDTTuplet2005& definition);

// Reads the field's text. False with what is wrong in `error` ("/numberStyle: 16 is out of
// range 0 to 15", or the line and column of text that is no JSON).
bool ReadDefinitionFieldText(const std::string& text, EDTTuplet2005& definition,
                             std::string& error);

}  // namespace finalehost
