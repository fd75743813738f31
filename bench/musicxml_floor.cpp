// The floor of a MusicXML reset: a program that does no more than the job, taking every tuplet
// of a score to the Default Tuplet Definition of an imported score (placement manual, number,
// bracket) with the pugixml the host uses. One sized read, a parse in place, each
// <tuplet type="start"> that reads otherwise restated as the host restates it, the whole
// document saved raw with its white space kept (the host's text but for the line breaks around
// the prolog), the file and its folder flushed to the disk. `musicxml_floor IN OUT`
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace {

bool Is(const pugi::xml_attribute& attribute, const char* value) {
  return std::strcmp(attribute.value(), value) == 0;
}

// An unstated bracket is drawn over flagged notes only.
bool ReadsAsDefined(const pugi::xml_node& tuplet, const pugi::xml_node& note) {
  const pugi::xml_attribute bracket = tuplet.attribute("bracket");
  const pugi::xml_attribute number = tuplet.attribute("show-number");
  const pugi::xml_attribute type = tuplet.attribute("show-type");
  const pugi::xml_attribute shape = tuplet.attribute("line-shape");
  return !tuplet.attribute("placement") && (!number || Is(number, "actual")) &&
         (!type || Is(type, "none")) && (!shape || Is(shape, "straight")) &&
         (bracket ? Is(bracket, "yes") : !note.child("beam"));
}

void Restate(pugi::xml_node tuplet, const char* name, const char* value) {
  pugi::xml_attribute attribute = tuplet.attribute(name);
  if (!attribute) attribute = tuplet.append_attribute(name);
  attribute.set_value(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: musicxml_floor IN OUT\n"), 2;
  const int in = open(argv[1], O_RDONLY);
  struct stat status {};
  if (in < 0 || fstat(in, &status) != 0) return std::perror(argv[1]), 1;
  const size_t size = static_cast<size_t>(status.st_size);
  std::unique_ptr<char[]> text(new char[size]);
  if (read(in, text.get(), size) != static_cast<ssize_t>(size)) return std::perror(argv[1]), 1;
  close(in);
  pugi::xml_document xml;
  const unsigned flags =
      pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_doctype;
  if (!xml.load_buffer_inplace(text.get(), size, flags)) return std::fprintf(stderr, "no XML\n"), 1;
  for (pugi::xml_node part : xml.document_element().children("part")) {
    for (pugi::xml_node measure : part.children("measure")) {
      for (pugi::xml_node note : measure.children("note")) {
        for (pugi::xml_node tuplet : note.child("notations").children("tuplet")) {
          if (!Is(tuplet.attribute("type"), "start") || ReadsAsDefined(tuplet, note)) continue;
          tuplet.remove_attribute("placement");
          Restate(tuplet, "bracket", "yes");
          Restate(tuplet, "show-number", "actual");
          Restate(tuplet, "show-type", "none");
          Restate(tuplet, "line-shape", "straight");
        }
      }
    }
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return std::perror(argv[2]), 1;
  pugi::xml_writer_file writer(out);
  xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  const std::string path = argv[2];
  const size_t slash = path.rfind('/');
  const int folder = open(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(),
                          O_RDONLY | O_DIRECTORY);
  if (std::fflush(out) != 0 || fsync(fileno(out)) != 0 || std::fclose(out) != 0 || folder < 0 ||
      fsync(folder) != 0) {
    return std::perror(argv[2]), 1;
  }
  close(folder);
  return 0;
}
