#pragma once
// One run of the generator: the folder it fills and the three documents every
// step adds to (the skin, the text table and the manifest). Files are written
// at once below the staging root; the documents are written when all steps
// have run.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "datagen/Canvas.h"
#include "datagen/Manifest.h"
#include "datagen/Xml.h"

namespace datagen {

class DataSet {
public:
  // root: the staging folder, which holds "data/" and "config/".
  explicit DataSet(std::string root);

  const std::string& root() const { return mRoot; }

  // path: relative to the root, '/'-separated, lower case ("data/gui/icon.png").
  // Folders are made as needed. Writing one path twice is an error (two steps
  // claiming one file); any failure throws std::runtime_error naming the path.
  void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
  void write_file(const std::string& path, const std::string& bytes);
  void write_png(const std::string& path, const Canvas& canvas);
  // A picture under data/gui with its manifest entry: file is relative to
  // data/gui ("menu/main/background.png").
  void image(const std::string& id, const std::string& file, const Canvas& canvas,
             int cols = 1, int rows = 1);

  // "data/Skin.xml" (on disk "skin.xml"): the root <menu>; paths below it without "menu/".
  XmlElement& skin() { return mSkin; }
  // "data/en.xml": the root <menu>.
  XmlElement& texts() { return mTexts; }
  // A text element on a path below <menu>; line breaks become the two
  // characters backslash and n, which the text spots turn back into breaks.
  void text(const std::string& key, const std::string& value);
  Manifest& manifest() { return mManifest; }

  // Every path written so far, in byte order.
  const std::set<std::string>& files() const { return mFiles; }

  // Writes skin.xml, en.xml and resources.xml.
  void finish();

private:
  std::string mRoot;
  XmlElement mSkin{"menu"};
  XmlElement mTexts{"menu"};
  Manifest mManifest;
  std::set<std::string> mFiles;
};

} // namespace datagen
