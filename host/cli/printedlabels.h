// What a score prints beside its music: the number of each measure and the name of each staff.
// MusicXML scores keep them (host/musicxml/scorelabels.h), which this host reads outside
// Windows only; elsewhere they are empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace finalehost {
class Document;
}  // namespace finalehost

namespace finalehost::cli {

// The number the score prints for each measure, by measure, empty where it prints the
// measure's own number.
std::vector<std::string> PrintedMeasureLabels(const Document& document);
// The name of each staff, by slot, empty where it has none.
std::vector<std::string> StaffNameLabels(const Document& document);

// The label of measure `measure` (counted from 1) among `labels`; empty outside them.
const std::string& LabelOfMeasure(const std::vector<std::string>& labels, int16_t measure);

}  // namespace finalehost::cli
