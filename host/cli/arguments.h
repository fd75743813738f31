// The command line's arguments as the sub-commands read them: file names, whole numbers,
// versions, ranges of measures and slots, positions, measures by their printed numbers and
// staves by their names.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace finalehost {
class Document;
}  // namespace finalehost

namespace finalehost::cli {

// A CLI11 check of a file name: an empty one names no file (it is not "the default").
CLI::Validator FileNameValidator();

// Reads a whole number written in plain decimal digits (no sign, space or suffix) that is at
// most `largest`.
bool ParseWholeNumber(const std::string& text, uint32_t largest, uint32_t& number);

// Reads a host version written in decimal or as 0x-prefixed hexadecimal.
bool ParseVersion(const std::string& text, uint32_t& version);
// A CLI11 option check for ParseVersion.
CLI::Validator VersionValidator();

// "3" or "2-5": measures or slots, each number within 1 to 32767, the first not after the last.
bool ParseRange(const std::string& text, int16_t& first, int16_t& last);

// A position within a measure: a whole number that the region's 32-bit field holds.
bool ParsePosition(const std::string& text, int32_t& position);

// --printed-measures: "0", "12a" or "0-4", measures named by the numbers the score prints. The
// range runs from the first measure printed as the first number to the first measure at or
// after it printed as the last; a label that itself holds a dash ("12-13") is taken whole when
// the score prints it. False with `error` set when the score prints no such number.
bool ParsePrintedRange(const Document& document, const std::string& text, int16_t& first,
                       int16_t& last, std::string& error);

// --staves: "2" or "1-3" by slot, else a staff's name or a unique part of one ("Violin I",
// "cello": host/report/placenames.h), which chooses every staff of that name. Text of digits
// and dashes alone is slots, never a name. False with `error` set otherwise.
bool ParseStaves(const Document& document, const std::string& text, int16_t& first, int16_t& last,
                 std::string& error);

}  // namespace finalehost::cli
