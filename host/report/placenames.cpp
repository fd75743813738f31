/*
 * Names places in a score for people, and turns a staff name given by a person back into slots.
 * PlaceNames works out the measure numbers and staff names once, when it is made, and its methods
 * then look them up. Slots and measures count from 1 while the vectors count from 0, hence the
 * shifts by one. SlotsNamed goes the other way: it matches a name against the staves and gives one
 * unbroken range, or an error that tells the user what to choose instead.
 */
#include "host/report/placenames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#ifndef _WIN32
#include "host/musicxml/scorelabels.h"
#endif

namespace finalehost::report {

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // A text of blanks alone has no first character to keep, and substr would throw if given npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The staves' names by slot, as the score keeps them. The Windows host reads no score labels:
// its staves have no names there.
std::vector<std::string> StaffNames(const Document& document) {
  std::vector<std::string> names;
  // Each staff adds an entry, even an empty one, so that index + 1 is its slot. The Windows branch
  // does not use `staff`, hence the attribute.
  for ([[maybe_unused]] const int16_t staff : document.score.GlobalStaves()) {
#ifdef _WIN32
    names.emplace_back();
#else
    names.push_back(StaffName(document, staff));
#endif
  }
  return names;
}

// The number the score prints for each measure; the Windows host prints each measure's own.
std::vector<std::string> PrintedNumbers(const Document& document) {
#ifdef _WIN32
  std::vector<std::string> numbers;
  for (int16_t measure = 1; measure <= document.score.MeasureCount(); ++measure) {
    numbers.push_back(std::to_string(measure));
  }
  return numbers;
#else
  return PrintedMeasureNumbers(document);
#endif
}

// `slots` (in order) as one range, or an error that names them.
bool OneRange(const std::vector<int16_t>& slots, std::string_view name, SlotRange& range,
              std::string& error) {
  // Relies on `slots` being non-empty, ascending and free of repeats. Slots 3, 4, 5 pass, as 5 - 3
  // + 1 is 3; slots 3, 5 span 3 but number 2 and are refused.
  if (slots.back() - slots.front() + 1 == static_cast<int>(slots.size())) {
    range = {slots.front(), slots.back()};
    return true;
  }
  error = "'" + std::string(name) + "' names staves ";
  for (size_t i = 0; i < slots.size(); ++i) {
    error += (i == 0 ? "" : i + 1 == slots.size() ? " and " : ", ") + std::to_string(slots[i]);
  }
  error += ", which are not next to each other; choose them by slot";
  return false;
}

// `1 "Violin I", 2 "Violin II"`: the named staves, for an error.
std::string Candidates(const std::vector<std::string>& names) {
  std::string listed;
  for (size_t slot = 0; slot < names.size(); ++slot) {
    // Unnamed staves are passed over but still count towards the slot numbers. An empty result
    // tells the caller that no staff has a name.
    if (names[slot].empty()) continue;
    listed += (listed.empty() ? "" : ", ") + std::to_string(slot + 1) + " \"" + names[slot] + "\"";
  }
  return listed;
}

}  // namespace

std::string BeatText(int32_t position) {
  char text[32];
  // A beat here is 1024 units and beats count from 1: position 1536 gives "2.500", which is cut to
  // "2.5".
  std::snprintf(text, sizeof text, "%.3f", 1.0 + position / 1024.0);
  std::string beat(text);
  // The three decimals guarantee a dot, which stops the trimming before the whole part: "10.000"
  // becomes "10." and then "10", not "1".
  beat.erase(beat.find_last_not_of('0') + 1);
  if (beat.back() == '.') beat.pop_back();
  return beat;
}

PlaceNames::PlaceNames(const Document& document) : printed_(PrintedNumbers(document)) {
  const std::vector<std::string> names = StaffNames(document);
  std::map<std::string, int> sharing;  // how many staves have each name
  for (const std::string& name : names) ++sharing[name];
  std::map<std::string, int> counted;
  for (size_t slot = 0; slot < names.size(); ++slot) {
    const std::string& name = names[slot];
    if (name.empty()) {
      staves_.push_back("staff " + std::to_string(slot + 1));
    } else if (sharing[name] == 1) {
      staves_.push_back(name);
    } else {
      // Staves that share a name are told apart by their order among themselves, not by slot: two
      // staves called "Violin" become "Violin (staff 1 of 2)" and "Violin (staff 2 of 2)".
      staves_.push_back(name + " (staff " + std::to_string(++counted[name]) + " of " +
                        std::to_string(sharing[name]) + ")");
    }
  }
}

std::string PlaceNames::Measure(int16_t measure) const {
  // A measure outside the score falls back to its plain number, so an odd spot still gets a text
  // and no read goes out of bounds.
  if (measure >= 1 && static_cast<size_t>(measure) <= printed_.size()) return printed_[measure - 1];
  return std::to_string(measure);
}

std::string PlaceNames::Staff(int16_t slot) const {
  if (slot >= 1 && static_cast<size_t>(slot) <= staves_.size()) return staves_[slot - 1];
  return slot == 0 ? "a staff in no slot" : "staff " + std::to_string(slot);
}

std::string PlaceNames::Musical(const TupletSpot& spot) const {
  // With layer 0 no cell holds the entry, so a measure, beat or layer would mean nothing.
  if (spot.layer == 0) return Staff(spot.slot) + ", in no measure";
  return "m. " + Measure(spot.measure) + ", beat " + BeatText(spot.position) + ", " +
         Staff(spot.slot) + ", layer " + std::to_string(spot.layer);
}

std::string PlaceNames::Plugin(const TupletSpot& spot) {
  std::string text = "entry " + std::to_string(spot.entry);
  // The position is given in raw units here, unlike the beat in Musical, and is left out for an
  // entry in no cell.
  if (spot.layer != 0) text += " at " + std::to_string(spot.position);
  return text + ", tuplet " + std::to_string(spot.incidence);
}

std::string PlaceNames::Full(const TupletSpot& spot) const {
  return Musical(spot) + " (" + Plugin(spot) + ")";
}

bool SlotsNamed(const Document& document, std::string_view name, SlotRange& slots,
                std::string& error) {
  const std::string wanted = Lowered(Trimmed(name));
  const std::vector<std::string> names = StaffNames(document);
  // An empty string is found in every name, so it has to be refused before the search.
  if (wanted.empty()) {
    error = "an empty name names no staff";
    return false;
  }
  std::vector<int16_t> exact;
  // The names that hold `wanted`, each with its slots, in the order of their first staff.
  std::vector<std::pair<std::string, std::vector<int16_t>>> holding;
  for (size_t slot = 0; slot < names.size(); ++slot) {
    const std::string lowered = Lowered(names[slot]);
    const auto number = static_cast<int16_t>(slot + 1);
    // Slots are added in ascending order, as OneRange requires.
    if (lowered == wanted) exact.push_back(number);
    if (lowered.find(wanted) == std::string::npos) continue;
    // Staves with the same name, letter case aside, form one candidate. With "Piano" in slots 3
    // and 4, "pia" finds a single name and gives the range 3 to 4.
    const auto same = std::find_if(holding.begin(), holding.end(), [&](const auto& held) {
      return Lowered(held.first) == lowered;
    });
    if (same == holding.end()) {
      holding.push_back({names[slot], {number}});
    } else {
      same->second.push_back(number);
    }
  }
  // A full match wins over partial ones, so "violin i" picks "Violin I" although "Violin II" holds
  // it as well.
  if (!exact.empty()) return OneRange(exact, name, slots, error);
  if (holding.size() == 1) return OneRange(holding.front().second, name, slots, error);
  const std::string quoted = "'" + std::string(name) + "'";
  if (holding.empty()) {
    const std::string candidates = Candidates(names);
    error = candidates.empty()
                ? "the score names no staff, so " + quoted + " names none; choose staves by " +
                      "slot, 1 to " + std::to_string(names.size())
                : "no staff's name is or holds " + quoted + "; the staves are " + candidates;
    return false;
  }
  // Several different names hold the text, so each is listed with its slots and none is picked for
  // the user.
  error = quoted + " is part of several staves' names: ";
  for (size_t i = 0; i < holding.size(); ++i) {
    error += (i == 0 ? "" : ", ") + std::string("\"") + holding[i].first + "\" (" +
             (holding[i].second.size() == 1 ? "slot " : "slots ");
    for (size_t k = 0; k < holding[i].second.size(); ++k) {
      error += (k == 0 ? "" : ", ") + std::to_string(holding[i].second[k]);
    }
    error += ")";
  }
  error += "; give more of the name";
  return false;
}

}  // namespace finalehost::report
