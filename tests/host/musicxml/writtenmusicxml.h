// What the tests check of every MusicXML file the host writes back, read without the host's
// write-back: only tuplet notations (and the field of the Default Tuplet Definition) changed,
// no part's notations less balanced than before, and a new import that gives the records the
// command left as MusicXML holds them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/tags.h"
#include "host/document/document.h"
#include "host/musicxml/importer.h"
#include "host/notation/tupletdisplay.h"
#include "host/notation/tuplettext.h"

namespace writtenmusicxml {

inline EDTTuplet2005 TupletOf(const finalehost::RecordBytes& bytes) {
  EDTTuplet2005 tuplet{};
  std::memcpy(&tuplet, bytes.data(), std::min(bytes.size(), sizeof tuplet));
  return tuplet;
}

// The text of `file` as a tree without its <tuplet> elements and the <notations> they leave
// empty, and without the field of the Default Tuplet Definition and the elements it leaves
// empty: what must not change when only tuplets and the definition do.
inline std::string WithoutTuplets(const std::string& text) {
  pugi::xml_document xml;
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                           pugi::parse_comments | pugi::parse_pi;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size(), options));
  const auto remove = [&](const char* query) {
    std::vector<pugi::xml_node> found;
    for (pugi::xpath_node node : xml.select_nodes(query)) found.push_back(node.node());
    for (pugi::xml_node node : found) node.parent().remove_child(node);
  };
  remove("//tuplet");
  remove("//notations[not(node())]");
  remove("//miscellaneous-field[@name='mivo-score.defaultTuplet']");
  remove("//miscellaneous[not(*)]");
  remove("/score-partwise/identification[not(*)]");
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// By part, what a reader that pairs each stop with the latest start of its number in its voice
// finds wrong: stops of no open start, starts of a number open already, starts never stopped.
// A chord's notes are one: each number counts as often as the note that gives it most.
inline std::vector<size_t> UnbalancedByPart(const std::string& text) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size()));
  std::vector<size_t> parts;
  for (pugi::xpath_node part : xml.select_nodes("/score-partwise/part")) {
    size_t unbalanced = 0;
    std::map<std::string, std::vector<std::string>> open;
    const auto numberOf = [](const pugi::xml_node& tuplet) {
      std::string number = tuplet.attribute("number") ? tuplet.attribute("number").value() : "1";
      number.erase(0, number.find_first_not_of(" \t\r\n"));
      number.erase(number.find_last_not_of(" \t\r\n") + 1);
      return number;
    };
    // The entries in order: each note that is no chord note, with the chord notes after it.
    std::vector<std::vector<pugi::xml_node>> entries;
    for (pugi::xpath_node note : part.node().select_nodes("measure/note")) {
      if (!note.node().child("chord") || entries.empty()) entries.emplace_back();
      entries.back().push_back(note.node());
    }
    for (const auto& entry : entries) {
      std::vector<std::string>& voice =
          open[entry.front().child("voice") ? entry.front().child_value("voice") : "1"];
      for (const char* type : {"start", "stop"}) {
        std::map<std::string, size_t> most;
        for (const pugi::xml_node& note : entry) {
          std::map<std::string, size_t> here;
          for (pugi::xpath_node tuplet : note.select_nodes("notations/tuplet")) {
            if (std::string(tuplet.node().attribute("type").value()) == type) ++here[numberOf(tuplet.node())];
          }
          for (const auto& [number, count] : here) most[number] = std::max(most[number], count);
        }
        for (const auto& [number, count] : most) {
          for (size_t i = 0; i < count; ++i) {
            const auto at = std::find(voice.rbegin(), voice.rend(), number);
            if (std::string(type) == "start") {
              unbalanced += at != voice.rend();
              voice.push_back(number);
            } else if (at == voice.rend()) {
              ++unbalanced;
            } else {
              voice.erase(std::next(at).base());
            }
          }
        }
      }
    }
    for (const auto& [name, voice] : open) unbalanced += voice.size();
    parts.push_back(unbalanced);
  }
  return parts;
}

// What a new import of `written` gives otherwise than `document` holds as MusicXML holds it:
// the music, the definition, and each tuplet's ratios, display (as the display table reads
// it back) and position. Empty when nothing.
inline std::string ReadBackDifference(const std::string& written, const finalehost::Document& document) {
  using namespace finalehost;
  MusicXmlImport reread;
  std::string error;
  if (!ImportMusicXmlText(written, "written", {}, reread, error)) return "no import: " + error;
  if (!(reread.document.score == document.score)) return "the music reads back otherwise";
  const RecordBytes* definition = document.records.Find(tags::kTupletPrefs, ItemKey(0));
  const RecordBytes* readDefinition = reread.document.records.Find(tags::kTupletPrefs, ItemKey(0));
  if (definition == nullptr || readDefinition == nullptr || *definition != *readDefinition) {
    return "the Default Tuplet Definition reads back otherwise";
  }
  if (reread.document.records.CountOfTag(tags::kTuplet) != document.records.CountOfTag(tags::kTuplet)) {
    return "another number of tuplets";
  }
  std::string said;
  document.records.ForEach([&](uint32_t tag, const RecordKey& key, const RecordBytes& bytes) {
    if (tag != tags::kTuplet || !said.empty()) return;
    const std::string where = "the tuplet of entry " + std::to_string(recordkey::EntryNumber(key)) +
                              " (incidence " + std::to_string(recordkey::Incidence(key, 2)) + ")";
    const RecordBytes* read = reread.document.records.Find(tag, key);
    if (read == nullptr) {
      said = where + " is missing";
      return;
    }
    const EDTTuplet2005 record = TupletOf(bytes);
    const EDTTuplet2005 again = TupletOf(*read);
    const TupletStyles wanted = ReadTupletDisplay(WriteTupletDisplay(DecodeTupletStyles(record)), false).styles;
    const TupletStyles found = DecodeTupletStyles(again);
    if (std::memcmp(record.reserved, again.reserved, 8) != 0) said = where + ": its ratios";
    if (wanted.placement != found.placement || wanted.numberStyle != found.numberStyle ||
        wanted.shapeStyle != found.shapeStyle) {
      said = where + ": its display";
    }
    if (record.position1 != again.position1 || record.position2 != again.position2) {
      said = where + ": its position";
    }
  });
  return said;
}

// Every check of a file written back from `original` after a command left `document`.
inline void ExpectFaithfulWriteBack(const std::string& original, const std::string& written,
                                    const finalehost::Document& document) {
  EXPECT_EQ(WithoutTuplets(written), WithoutTuplets(original)) << "only tuplet notations change";
  const std::vector<size_t> before = UnbalancedByPart(original);
  const std::vector<size_t> after = UnbalancedByPart(written);
  ASSERT_EQ(after.size(), before.size());
  for (size_t part = 0; part < after.size(); ++part) {
    EXPECT_LE(after[part], before[part]) << "part " << part + 1 << " is less balanced";
  }
  EXPECT_EQ(ReadBackDifference(written, document), "");
}

}  // namespace writtenmusicxml
