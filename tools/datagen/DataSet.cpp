/*
 * Writes the generator's output below one staging root. Every file passes through write_file,
 * which rejects empty, absolute, backslashed and ".." paths, upper-case paths under data/, and any
 * path written twice; it then makes the folders and writes the bytes. image checks that a picture
 * divides evenly into cels, records it in the manifest and writes its PNG only once. text escapes
 * line breaks into the text table. finish writes the skin, text and manifest documents, so it
 * comes after every step has added to them.
 */
#include "datagen/DataSet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

#include "datagen/Png.h"

namespace datagen {

namespace {

// Makes each folder on the way to the file, shortest first; the file name itself is never made
// since no slash follows it. The search starts at index 1 so that a leading '/' of an absolute
// root does not yield an empty folder name. An existing folder (EEXIST) is accepted; any other
// failure throws.
void make_folders(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    const std::string folder = file.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot make folder " + folder + ": " + std::strerror(errno));
  }
}

} // namespace

DataSet::DataSet(std::string root) : mRoot(std::move(root)) {}

void DataSet::write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

void DataSet::write_file(const std::string& path, const std::string& bytes) {
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
    throw std::runtime_error("bad data path: " + path);
  // Upper case is refused only under data/; other paths such as config/ may carry it.
  for (char c : path)
    if (c >= 'A' && c <= 'Z' && path.compare(0, 5, "data/") == 0)
      throw std::runtime_error("data paths are lower case: " + path);
  // The path is recorded before the file is opened, so a path whose write failed still counts as
  // taken.
  if (!mFiles.insert(path).second) throw std::runtime_error("written twice: " + path);
  const std::string full = mRoot + "/" + path;
  make_folders(full);
  std::FILE* f = std::fopen(full.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + full + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is saved before fclose can change it, so a failed fwrite reports its own error rather
  // than fclose's.
  const int error = errno;
  if (std::fclose(f) != 0 || !written)
    throw std::runtime_error("cannot write " + full + ": " + std::strerror(written ? errno : error));
}

void DataSet::write_png(const std::string& path, const Canvas& canvas) { write_file(path, encode_png(canvas)); }

void DataSet::image(const std::string& id, const std::string& file, const Canvas& canvas, int cols, int rows) {
  if (canvas.width() % cols != 0 || canvas.height() % rows != 0)
    throw std::runtime_error("image " + id + ": " + std::to_string(canvas.width()) + "x" +
                             std::to_string(canvas.height()) + " does not divide into " +
                             std::to_string(cols) + "x" + std::to_string(rows) + " cels");
  mManifest.add_image(id, file, cols, rows);
  const std::string path = "data/gui/" + file;
  // A file already written, such as one picture shared by several ids, is not written again, but
  // each id still gets its manifest entry.
  if (!mFiles.count(path)) write_png(path, canvas);
}

void DataSet::text(const std::string& key, const std::string& value) {
  std::string escaped;
  // For example "a\nb" becomes a, backslash, n, b.
  for (char c : value) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  mTexts.at(key).text(escaped);
}

void DataSet::finish() {
  write_file("data/skin.xml", mSkin.document());
  write_file("data/en.xml", mTexts.document());
  write_file("data/resources.xml", mManifest.document());
}

} // namespace datagen
