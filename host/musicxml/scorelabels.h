// The names a score prints beside its music, kept in the document's own records as the host
// keeps them: the measure numbers in measure number regions (tag 'SOMN'), and the staff names
// as each staff record's full name (tag 'SOIS', its text block 'SOTX' and raw text 'txbl').
// The framework reads them back through FCMeasureNumberRegions and FCStaff; the functions here
// read them for the host's own output and for choosing measures by their printed number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/document/document.h"

namespace finalehost {

// Record layouts written here (the host of this program announces a version that reads the
// 196-byte measure number region).
inline constexpr size_t kMeasureNumberRegionSize = 196;
inline constexpr size_t kStaffRecordSize = 114;
inline constexpr size_t kTextBlockSize = 26;
// A prefix or suffix holds 23 characters and its terminating zero.
inline constexpr size_t kMeasureNumberAffixLength = 23;

// Replaces the document's measure number regions with regions that print `printed[m - 1]` for
// measure m, one region for each run of measures numbered one after the other. A number no
// region can print (empty, or longer than a prefix and one character) gets no region and is
// named in the answer, by its measure.
std::vector<int16_t> StorePrintedMeasureNumbers(Document& document,
                                                const std::vector<std::string>& printed);

// The number printed for each measure, 1 to MeasureCount(), as the document's regions write it
// (the first region that holds the measure decides); the measure number itself where no region
// holds it.
std::vector<std::string> PrintedMeasureNumbers(const Document& document);

// The measures printed with `number`, in order (a repeated number names several).
std::vector<int16_t> MeasuresPrintedAs(const Document& document, std::string_view number);

// Gives `staff` a staff record whose full name is `name`, stored as a new raw text and text
// block. A staff record already there keeps its other bytes.
void StoreStaffName(Document& document, int16_t staff, const std::string& name);

// The full name of `staff`: the raw text its staff record's text block names; empty when any
// of the three records is missing.
std::string StaffName(const Document& document, int16_t staff);

}  // namespace finalehost
