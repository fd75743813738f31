/*
 * Carries a ReportSection through a JSON file in two mirrored halves, one building the object and
 * the other taking it apart. The field names are spelled out in both, so a field added to one half
 * has to be added to the other under the same name. Reading forgives a missing field, which keeps
 * its default, but gives up on a value of the wrong type.
 */
#include "host/report/sectionfile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace finalehost::report {

namespace {

using Json = nlohmann::json;

// A field that is missing or null leaves `value` as it was. A value of another type makes get()
// throw, which ReadSectionFile turns into false.
template <typename Value>
void Take(const Json& json, const char* field, Value& value) {
  const auto found = json.find(field);
  if (found != json.end() && !found->is_null()) value = found->get<Value>();
}

}  // namespace

bool WriteSectionFile(const std::string& path, const ReportSection& section, std::string& error) {
  Json rows = Json::array();
  for (const ReportRow& row : section.rows) {
    rows.push_back({{"place", row.place},
                    {"pluginPlace", row.pluginPlace},
                    {"change", row.change},
                    {"what", row.what},
                    {"measure", row.measure},
                    {"beforeId", row.beforeId},
                    {"afterId", row.afterId}});
  }
  Json drawings = Json::array();
  for (const MeasureDrawing& drawing : section.drawings) {
    drawings.push_back({{"measure", drawing.measure},
                        {"label", drawing.label},
                        {"before", drawing.before},
                        {"after", drawing.after}});
  }
  const Json json = {{"title", section.title},          {"summary", section.summary},
                     {"compared", section.compared},    {"rows", std::move(rows)},
                     {"drawings", std::move(drawings)}, {"notes", section.notes}};
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // With the replace handler, text that is not valid UTF-8 gets replacement characters; the
  // default handler would throw out of this function.
  file << json.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Flushed before the test, since a full disk may show only when the buffer is written out.
  file.flush();
  if (!file) {
    error = path + ": cannot write the report's section: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Rows and drawings are appended, and a failure halfway leaves what was read so far, so pass an
// empty section and drop it on false.
bool ReadSectionFile(const std::string& path, ReportSection& section) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  // Without exceptions, text that does not parse gives a discarded value, which is no object
  // either.
  const Json json = Json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return false;
  try {
    Take(json, "title", section.title);
    Take(json, "summary", section.summary);
    Take(json, "compared", section.compared);
    Take(json, "notes", section.notes);
    for (const Json& row : json.value("rows", Json::array())) {
      ReportRow read;
      Take(row, "place", read.place);
      Take(row, "pluginPlace", read.pluginPlace);
      Take(row, "change", read.change);
      Take(row, "what", read.what);
      Take(row, "measure", read.measure);
      Take(row, "beforeId", read.beforeId);
      Take(row, "afterId", read.afterId);
      section.rows.push_back(std::move(read));
    }
    for (const Json& drawing : json.value("drawings", Json::array())) {
      MeasureDrawing read;
      Take(drawing, "measure", read.measure);
      Take(drawing, "label", read.label);
      Take(drawing, "before", read.before);
      Take(drawing, "after", read.after);
      section.drawings.push_back(std::move(read));
    }
  } catch (const Json::exception&) {
    return false;
  }
  return true;
}

}  // namespace finalehost::report
