/*
 * Collects image and font ids into sorted maps and writes them out as the resource manifest.
 * add_image and add_font reject an id given twice, and add_image also keeps one cols/rows grid per
 * file, so every id that names a strip must cut it the same way. document() then emits each id
 * with its file and any grid other than 1×1, in id order.
 */
#include "datagen/Manifest.h"

#include <stdexcept>

#include "datagen/Xml.h"

namespace datagen {

void Manifest::add_image(const std::string& id, const std::string& file, int cols, int rows) {
  // emplace keeps an earlier grid for the file, so a file first added as 8×1 and later as 1×1
  // fails the comparison below.
  auto grid = mFileGrid.emplace(file, std::make_pair(cols, rows));
  if (grid.first->second != std::make_pair(cols, rows))
    throw std::runtime_error("image " + id + ": " + file + " is cut differently by another id");
  if (!mImages.emplace(id, ImageEntry{file, cols, rows}).second)
    throw std::runtime_error("image id given twice: " + id);
}

void Manifest::add_font(const std::string& id, const std::string& file) {
  if (!mFonts.emplace(id, file).second) throw std::runtime_error("font id given twice: " + id);
}

std::string Manifest::document() const {
  XmlElement root("ResourceManifest");
  XmlElement& group = root.add("Resources");
  group.set("id", "Common");
  group.add("SetDefaults").set("path", "data/gui");
  for (const auto& [id, entry] : mImages) {
    XmlElement& e = group.add("Image");
    e.set("id", id).set("path", entry.file);
    // A cols or rows of 1 is left out of the element.
    if (entry.cols != 1) e.set("cols", entry.cols);
    if (entry.rows != 1) e.set("rows", entry.rows);
  }
  group.add("SetDefaults").set("path", "data/fonts");
  for (const auto& [id, file] : mFonts) group.add("Font").set("id", id).set("path", file);
  return root.document();
}

} // namespace datagen
