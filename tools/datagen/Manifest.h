#pragma once
// The resource manifest, "data/resources.xml": one group "Common", images
// relative to "data/gui" and fonts to "data/fonts" (a SetDefaults before each
// block), every id its own entry.
#include <map>
#include <string>

namespace datagen {

class Manifest {
public:
  // file: relative to data/gui, e.g. "cursor/pointer.png". A strip gives its
  // cols and rows; every id naming one file must give the same ones (checked).
  void add_image(const std::string& id, const std::string& file, int cols = 1, int rows = 1);
  // file: a descriptor relative to data/fonts, e.g. "sans_16.txt".
  void add_font(const std::string& id, const std::string& file);

  bool has_image(const std::string& id) const { return mImages.count(id) != 0; }
  bool has_font(const std::string& id) const { return mFonts.count(id) != 0; }
  std::size_t image_count() const { return mImages.size(); }
  std::size_t font_count() const { return mFonts.size(); }

  // Written in id order, images first, so the file does not depend on the
  // order in which the steps ran.
  std::string document() const;

private:
  struct ImageEntry {
    std::string file;
    int cols = 1;
    int rows = 1;
  };
  std::map<std::string, ImageEntry> mImages;
  std::map<std::string, std::string> mFonts;
  std::map<std::string, std::pair<int, int>> mFileGrid;
};

} // namespace datagen
