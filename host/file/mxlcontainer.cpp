#include "host/file/mxlcontainer.h"

#include <zip.h>

#include <memory>
#include <pugixml.hpp>
#include <string_view>

namespace finalehost {

namespace {

// Discarding closes the archive without writing pending changes, so every early return drops a
// half-made replacement.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Gives up one reference to a counted source; the memory goes with the last one.
struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

// libzip's reason for a failure; where it kept none ("No error": a read that came up short
// without a failing call) the archive holds less than it says.
std::string Reason(const char* libzipReason) {
  const std::string reason = libzipReason != nullptr ? libzipReason : "";
  return reason.empty() || reason == "No error" ? "the archive is damaged" : reason;
}

// The archive over `bytes`, which must outlive it.
Archive OpenArchive(const std::string& bytes, const std::string& source, int flags,
                    zip_source_t** kept, std::string& error) {
  zip_error_t failure;
  zip_error_init(&failure);
  zip_source_t* buffer = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &failure);
  zip_t* archive = buffer == nullptr ? nullptr : zip_open_from_source(buffer, flags, &failure);
  if (archive == nullptr) {
    error = source + ": a compressed MusicXML file whose archive does not open: " +
            Reason(zip_error_strerror(&failure));
    if (buffer != nullptr) zip_source_free(buffer);
    zip_error_fini(&failure);
    return nullptr;
  }
  zip_error_fini(&failure);
  if (kept != nullptr) {
    zip_source_keep(buffer);
    *kept = buffer;
  }
  return Archive(archive);
}

bool ReadEntry(zip_t* archive, zip_int64_t index, const std::string& source, std::string& text,
               std::string& error) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
  const std::string where = source + ": " + (name != nullptr ? name : "?");
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0) {
    error = where + ": cannot be read: " + Reason(zip_strerror(archive));
    return false;
  }
  if (stat.size > kLargestMxlScore) {
    error = where + ": unpacks to " + std::to_string(stat.size) + " bytes, more than the " +
            std::to_string(kLargestMxlScore) + " a score may have";
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    error = where + ": cannot be read: " + Reason(zip_strerror(archive));
    return false;
  }
  text.assign(static_cast<size_t>(stat.size), '\0');
  const zip_int64_t read = zip_fread(file, text.data(), stat.size);
  // One read more reaches the end, where libzip checks the checksum.
  char beyond = 0;
  const zip_int64_t more = read >= 0 ? zip_fread(file, &beyond, 1) : 0;
  const bool failed = read < 0 || more < 0;
  const bool whole = !failed && static_cast<zip_uint64_t>(read) == stat.size && more == 0;
  if (failed) {
    error = where + ": cannot be read: " + Reason(zip_file_strerror(file));
  } else if (!whole) {
    const std::string said = std::to_string(stat.size);
    error = where + ": cannot be read: it holds " +
            (more != 0 ? "more than the " + said + " bytes the archive says"
                       : std::to_string(read) + " bytes, not the " + said + " the archive says") +
            ": the archive is damaged";
  }
  zip_fclose(file);
  return whole;
}

// The bytes of the archive written into `buffer`.
bool ReadBack(zip_source_t* buffer, std::string& bytes) {
  zip_stat_t written;
  zip_stat_init(&written);
  if (zip_source_stat(buffer, &written) != 0 || zip_source_open(buffer) != 0) return false;
  std::string read(static_cast<size_t>(written.size), '\0');
  const zip_int64_t count = zip_source_read(buffer, read.data(), written.size);
  zip_source_close(buffer);
  if (count < 0 || static_cast<zip_uint64_t>(count) != written.size) return false;
  bytes = std::move(read);
  return true;
}

bool IsScoreName(std::string_view name) {
  if (name.rfind("META-INF/", 0) == 0) return false;
  for (std::string_view extension : {".xml", ".musicxml"}) {
    if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension)
      return true;
  }
  return false;
}

}  // namespace

bool ReadMxlScore(const std::string& archiveBytes, const std::string& source,
                  std::string& scoreName, std::string& score, std::string& error,
                  std::vector<std::string>* otherScores) {
  Archive archive = OpenArchive(archiveBytes, source, ZIP_RDONLY, nullptr, error);
  if (!archive) return false;
  std::string name;
  const zip_int64_t container = zip_name_locate(archive.get(), "META-INF/container.xml", 0);
  if (container >= 0) {
    std::string text;
    if (!ReadEntry(archive.get(), container, source, text, error)) return false;
    pugi::xml_document xml;
    if (!xml.load_buffer(text.data(), text.size())) {
      error = source + ": META-INF/container.xml: not XML";
      return false;
    }
    name =
        xml.child("container").child("rootfiles").child("rootfile").attribute("full-path").value();
    if (name.empty()) {
      error = source + ": META-INF/container.xml: names no <rootfile full-path=\"...\">";
      return false;
    }
  } else {
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count && name.empty(); ++i) {
      const char* entry = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
      if (entry != nullptr && IsScoreName(entry)) name = entry;
    }
    if (name.empty()) {
      error =
          source + ": a compressed MusicXML file without META-INF/container.xml or a score in it";
      return false;
    }
  }
  const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), 0);
  if (index < 0) {
    error = source + ": META-INF/container.xml names " + name + ", which the archive does not hold";
    return false;
  }
  std::string text;
  if (!ReadEntry(archive.get(), index, source, text, error)) return false;
  if (otherScores != nullptr) {
    otherScores->clear();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* entry = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
      if (entry != nullptr && i != index && IsScoreName(entry)) otherScores->push_back(entry);
    }
  }
  scoreName = name;
  score = std::move(text);
  return true;
}

bool ReplaceMxlScore(const std::string& archiveBytes, const std::string& source,
                     const std::string& scoreName, const std::string& score, std::string& rewritten,
                     std::string& error) {
  zip_source_t* keptBuffer = nullptr;
  Archive archive = OpenArchive(archiveBytes, source, 0, &keptBuffer, error);
  if (!archive) return false;
  Source buffer(keptBuffer);
  const auto fail = [&](const std::string& what) {
    error = source + ": " + scoreName + ": " + what + ": " + Reason(zip_strerror(archive.get()));
    return false;
  };
  const zip_int64_t index = zip_name_locate(archive.get(), scoreName.c_str(), 0);
  if (index < 0) return fail("not in the archive");
  const auto entry = static_cast<zip_uint64_t>(index);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive.get(), entry, 0, &stat) != 0) return fail("cannot be read");
  zip_source_t* replacement = zip_source_buffer(archive.get(), score.data(), score.size(), 0);
  if (replacement == nullptr) return fail("cannot be replaced");
  if (zip_file_replace(archive.get(), entry, replacement, 0) != 0) {
    zip_source_free(replacement);
    return fail("cannot be replaced");
  }
  zip_set_file_compression(archive.get(), entry, ZIP_CM_DEFLATE, 0);
  if ((stat.valid & ZIP_STAT_MTIME) != 0) zip_file_set_mtime(archive.get(), entry, stat.mtime, 0);
  if (zip_close(archive.get()) != 0) return fail("the archive cannot be written");
  archive.release();  // closed
  if (!ReadBack(buffer.get(), rewritten)) {
    error = source + ": the rewritten archive cannot be read back";
    return false;
  }
  return true;
}

bool MakeMxlArchive(const std::string& score, const std::string& source, std::string& archiveBytes,
                    std::string& error) {
  zip_error_t failure;
  zip_error_init(&failure);
  Source buffer(zip_source_buffer_create(nullptr, 0, 0, &failure));
  zip_t* opened = nullptr;
  if (buffer) opened = zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
  if (opened == nullptr) {
    error = source +
            ": a compressed MusicXML file cannot be made: " + Reason(zip_error_strerror(&failure));
    zip_error_fini(&failure);
    return false;
  }
  zip_error_fini(&failure);
  zip_source_keep(buffer.get());  // the archive holds it, and so does this function
  Archive archive(opened);
  const auto fail = [&](const std::string& what) {
    error = source + ": " + what + ": " + Reason(zip_strerror(archive.get()));
    return false;
  };
  // The type first and stored as it is, so that it shows at a fixed place in the file.
  static const std::string kMimeType = "application/vnd.recordare.musicxml";
  static const std::string kContainer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<container>\n"
      "  <rootfiles>\n"
      "    <rootfile full-path=\"" +
      std::string(kMxlScoreName) +
      "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
      "  </rootfiles>\n"
      "</container>\n";
  const struct {
    const char* name;
    const std::string& text;
    zip_int32_t method;
  } files[] = {{"mimetype", kMimeType, ZIP_CM_STORE},
               {"META-INF/container.xml", kContainer, ZIP_CM_DEFLATE},
               {kMxlScoreName, score, ZIP_CM_DEFLATE}};
  for (const auto& file : files) {
    zip_source_t* text = zip_source_buffer(archive.get(), file.text.data(), file.text.size(), 0);
    if (text == nullptr) return fail(std::string(file.name) + ": cannot be added");
    const zip_int64_t index = zip_file_add(archive.get(), file.name, text, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(text);
      return fail(std::string(file.name) + ": cannot be added");
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // The same score makes the same bytes: every file is dated 1980-01-01 00:00, the first
    // date an archive can hold.
    constexpr zip_uint16_t kFirstDosDate = (0 << 9) | (1 << 5) | 1;
    if (zip_set_file_compression(archive.get(), entry, file.method, 0) != 0 ||
        zip_file_set_dostime(archive.get(), entry, 0, kFirstDosDate, 0) != 0) {
      return fail(std::string(file.name) + ": cannot be added");
    }
  }
  if (zip_close(archive.get()) != 0) return fail("the archive cannot be written");
  archive.release();  // closed
  if (!ReadBack(buffer.get(), archiveBytes)) {
    error = source + ": the new archive cannot be read back";
    return false;
  }
  return true;
}

}  // namespace finalehost
