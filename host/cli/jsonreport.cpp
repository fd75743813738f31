/*
 * Turns tuplet records, their places and failures into JSON by appending keys and values to a
 * CompactJson in order. The writers for a place and a tuplet open and close an object of their
 * own, so the caller first writes the key or opens the array that holds it; the ratio helper
 * writes bare fields into an object already open. The error object is built whole and returned,
 * ready to be printed as one line.
 */
#include "host/cli/jsonreport.h"

#include <cstdio>

#include "host/cli/tupletplaces.h"
#include "host/documentfile.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace finalehost::cli {

const char* DocumentFormatName(const DocumentFile& file) {
  switch (file.format) {
    case DocumentFormat::Score: return "score";
    case DocumentFormat::MusicXml: return "musicxml";
    case DocumentFormat::CompressedMusicXml: return "compressed musicxml";
  }
  // Reached only with a value outside the three cases, so that the function still returns a name.
  return "score";
}

void WritePlace(CompactJson& json, const TupletPlace& place) {
  json.BeginObject();
  json.Key("staff");
  json.Integer(place.staff);
  json.Key("slot");
  json.Integer(place.slot);
  // Layer 0 stands for a place without a measure, layer or position: those keys are left out, and
  // staff, slot, entry and incidence remain.
  if (place.layer != 0) {
    json.Key("measure");
    json.Integer(place.measure);
    if (!place.printedMeasure.empty()) {
      json.Key("printedMeasure");
      json.String(place.printedMeasure);
    }
    json.Key("layer");
    json.Integer(place.layer);
  }
  json.Key("entry");
  json.Integer(place.entry);
  if (place.layer != 0) {
    json.Key("position");
    json.Integer(place.position);
  }
  json.Key("incidence");
  json.Integer(place.incidence);
  json.EndObject();
}

namespace {

void WriteRatio(CompactJson& json, const TupletRatio& ratio) {
  json.Key("actual");
  json.Integer(ratio.actual);
  json.Key("normal");
  json.Integer(ratio.normal);
}

}  // namespace

void WriteTuplet(CompactJson& json, const EDTTuplet2005& tuplet, bool withRatio) {
  json.BeginObject();
  if (withRatio) {
    // The ratio shown (bytes 0-3), and the one played where bytes 4-7 hold another.
    const TupletRatio shown = ShownTupletRatio(tuplet);
    json.Key("ratio");
    json.BeginObject();
    WriteRatio(json, shown);
    // False tells the reader that the ratio above was assumed, not read from the record.
    json.Key("stored");
    json.Bool(StoredTupletRatio(tuplet).Held());
    if (const TupletRatio played = PlayedTupletRatio(tuplet); !(played == shown)) {
      json.Key("played");
      json.BeginObject();
      WriteRatio(json, played);
      json.EndObject();
    }
    json.EndObject();
  }
  const TupletStyles styles = DecodeTupletStyles(tuplet);
  json.Key("placement");
  json.String(TupletValueName(TupletSetting::Placement, styles.placement));
  json.Key("numberStyle");
  json.String(TupletValueName(TupletSetting::NumberStyle, styles.numberStyle));
  json.Key("shapeStyle");
  json.String(TupletValueName(TupletSetting::Shape, styles.shapeStyle));
  json.Key("appearance");
  json.String(TupletValueName(TupletSetting::Appearance, styles.appearance));
  static constexpr FieldName kSwitches[] = {"alwaysFlat", "bracketFullDuration",
                                            "centerUsingDuration", "avoidStaff"};
  // Bit n of optionFlags goes with name n, so the order of the names matters: a value of 5 (binary
  // 0101) gives true for alwaysFlat and centerUsingDuration and false for the other two.
  for (int bit = 0; bit < 4; ++bit) {
    json.Key(kSwitches[bit]);
    json.Bool(((tuplet.optionFlags >> bit) & 1) != 0);
  }
  json.Key("styleBits");
  json.BeginArray();
  // Lists the numbers of those of these six bits that are set: styleFlags 0x0480 gives [7,10], and
  // 0 gives an empty array. Other bits are not reported here.
  for (int bit : {7, 8, 9, 10, 11, 14}) {
    if ((tuplet.styleFlags >> bit) & 1) json.Integer(bit);
  }
  json.EndArray();
  // Fields of packed records are read as values (unary +), never bound to references.
  json.Key("position");
  json.BeginArray();
  json.Integer(+tuplet.position1);
  json.Integer(+tuplet.position2);
  json.EndArray();
  json.Key("settings");
  json.BeginArray();
  for (const int32_t setting : {+tuplet.setting1, +tuplet.setting2, +tuplet.setting3,
                                +tuplet.setting4, +tuplet.setting5, +tuplet.setting6,
                                +tuplet.setting7}) {
    json.Integer(setting);
  }
  json.EndArray();
  json.EndObject();
}

CompactJson ErrorJson(std::string_view command, std::optional<std::string_view> document,
                      std::string_view error, int exitCode) {
  CompactJson json;
  json.BeginObject();
  json.Key("command");
  json.String(command);
  // Without a document the key is left out; an empty name would still be written, as an empty
  // string.
  if (document) {
    json.Key("document");
    json.String(*document);
  }
  json.Key("error");
  json.String(error);
  json.Key("exitCode");
  json.Integer(exitCode);
  json.EndObject();
  return json;
}

void PrintJson(const CompactJson& object) {
  std::fwrite(object.Text().data(), 1, object.Text().size(), stdout);
  std::fputs("\n", stdout);
}

}  // namespace finalehost::cli
