#include "host/file/mxlcontainer.h"

#include <pugixml.hpp>
#include <zip.h>

#include <memory>
#include <string_view>

namespace finalehost {

namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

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

bool ReadEntry(zip_t* archive, zip_int64_t index, const std::string& source,
               std::string& text, std::string& error) {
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

bool IsScoreName(std::string_view name) {
  if (name.rfind("META-INF/", 0) == 0) return false;
  for (std::string_view extension : {".xml", ".musicxml"}) {
    if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) return true;
  }
  return false;
}

}  // namespace

bool ReadMxlScore(const std::string& archiveBytes, const std::string& source,
                  std::string& scoreName, std::string& score, std::string& error) {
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
    name = xml.child("container").child("rootfiles").child("rootfile").attribute("full-path").value();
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
      error = source + ": a compressed MusicXML file without META-INF/container.xml or a score in it";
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
  scoreName = name;
  score = std::move(text);
  return true;
}

bool ReplaceMxlScore(const std::string& archiveBytes, const std::string& source,
                     const std::string& scoreName, const std::string& score,
                     std::string& rewritten, std::string& error) {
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
  zip_stat_t written;
  zip_stat_init(&written);
  if (zip_source_stat(buffer.get(), &written) != 0 || zip_source_open(buffer.get()) != 0) {
    error = source + ": the rewritten archive cannot be read back";
    return false;
  }
  std::string bytes(static_cast<size_t>(written.size), '\0');
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), written.size);
  zip_source_close(buffer.get());
  if (read < 0 || static_cast<zip_uint64_t>(read) != written.size) {
    error = source + ": the rewritten archive cannot be read back";
    return false;
  }
  rewritten = std::move(bytes);
  return true;
}

}  // namespace finalehost
