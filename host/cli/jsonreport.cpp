#include "host/cli/jsonreport.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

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
  return "score";
}

nlohmann::ordered_json PlaceJson(const TupletPlace& place) {
  nlohmann::ordered_json json;
  json["staff"] = place.staff;
  json["slot"] = place.slot;
  if (place.layer != 0) {
    json["measure"] = place.measure;
    if (!place.printedMeasure.empty()) json["printedMeasure"] = place.printedMeasure;
    json["layer"] = place.layer;
  }
  json["entry"] = place.entry;
  if (place.layer != 0) json["position"] = place.position;
  json["incidence"] = place.incidence;
  return json;
}

nlohmann::ordered_json TupletJson(const EDTTuplet2005& tuplet, bool withRatio) {
  nlohmann::ordered_json json;
  if (withRatio) {
    // The ratio shown (bytes 0-3), and the one played where bytes 4-7 hold another.
    const TupletRatio shown = ShownTupletRatio(tuplet);
    json["ratio"] = {{"actual", shown.actual},
                     {"normal", shown.normal},
                     {"stored", StoredTupletRatio(tuplet).Held()}};
    if (const TupletRatio played = PlayedTupletRatio(tuplet); !(played == shown)) {
      json["ratio"]["played"] = {{"actual", played.actual}, {"normal", played.normal}};
    }
  }
  const TupletStyles styles = DecodeTupletStyles(tuplet);
  json["placement"] = TupletValueName(TupletSetting::Placement, styles.placement);
  json["numberStyle"] = TupletValueName(TupletSetting::NumberStyle, styles.numberStyle);
  json["shapeStyle"] = TupletValueName(TupletSetting::Shape, styles.shapeStyle);
  json["appearance"] = TupletValueName(TupletSetting::Appearance, styles.appearance);
  const char* const switches[] = {"alwaysFlat", "bracketFullDuration", "centerUsingDuration",
                                  "avoidStaff"};
  for (int bit = 0; bit < 4; ++bit) json[switches[bit]] = ((tuplet.optionFlags >> bit) & 1) != 0;
  nlohmann::ordered_json bits = nlohmann::ordered_json::array();
  for (int bit : {7, 8, 9, 10, 11, 14}) {
    if ((tuplet.styleFlags >> bit) & 1) bits.push_back(bit);
  }
  json["styleBits"] = bits;
  // Fields of packed records are read as values (unary +), never bound to references.
  json["position"] = {+tuplet.position1, +tuplet.position2};
  json["settings"] = {+tuplet.setting1, +tuplet.setting2, +tuplet.setting3, +tuplet.setting4,
                      +tuplet.setting5, +tuplet.setting6, +tuplet.setting7};
  return json;
}

void PrintJson(const nlohmann::ordered_json& object) {
  const std::string text =
      object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
}

}  // namespace finalehost::cli
