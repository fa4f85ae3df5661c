/*
 * Audits a game folder's data set with the game's own classes behind a headless app. It changes
 * into the folder, loads the skin and its Common resource group, and checks the three core files,
 * image strip cel sizes and font glyphs. It then checks each listed item: skin attributes, texts,
 * images, fonts, sounds, files and playlists. Printer writes one line per check and counts the
 * required checks that fail; that count is the result. The chdir changes the working directory for
 * the whole process, so every relative data path afterwards resolves against the game folder.
 */
#include "Audit.h"

#include "SoundCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/xml/XMLParser.h"
#include "platform/files.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/gui/Skin.h"

namespace keyaudit {

namespace {

const char* const kGroup = "Common";
const char* const kDataFolder = "data/";

bool exists(const std::string& path) {
  struct stat st;
  // Only regular files count, so a directory with the name is reported missing. The path goes
  // through the platform's normalize first.
  return ::stat(platform::files::normalize(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A headless application with a 32-bit display layout, as the program's
// images are made for one.
class AuditApp : public Kit::AppBase {
public:
  // Sets up a 32-bit RGB layout with 8 bits per colour: red in bits 16 to 23, green in 8 to 15 and
  // blue in 0 to 7.
  AuditApp() {
    mDDInterface = new Kit::DDInterface(this);
    Kit::DDInterface& d = *mDDInterface;
    d.mBitsPerPixel = 32;
    d.mRedMask = 0xFF0000, d.mRedBits = 8, d.mRedShift = 16;
    d.mGreenMask = 0x00FF00, d.mGreenBits = 8, d.mGreenShift = 8;
    d.mBlueMask = 0x0000FF, d.mBlueBits = 8, d.mBlueShift = 0;
  }
  // The audit reports errors; it never shows a box.
  void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
  std::vector<std::string> mErrors;
};

struct Printer {
  std::ostream& out;
  int misses = 0;

  void line(bool ok, bool required, const std::string& kind, const std::string& key, const std::string& why = {}) {
    // There are three outcomes: passed; failed and required, which counts in misses; and failed
    // but optional, which is printed as absent and not counted.
    const char* state = ok ? "ok     " : required ? "MISSING" : "absent ";
    if (!ok && required) ++misses;
    out << state << "  " << kind << "  " << key;
    if (!why.empty()) out << ": " << why;
    out << "\n";
  }
};

std::string without_extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The extension is cut only when the last dot comes after the last slash. "sounds/click.ogg"
  // gives "sounds/click", while "a.b/click" stays whole.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// A sound file as the player looks for it: the name without its extension,
// then .wav, .ogg, .au.
std::string find_sound(const std::string& path) {
  const std::string stem = without_extension(path);
  // The first existing extension wins in this order, so a .wav hides an .ogg of the same stem. The
  // result is empty when none exists.
  for (const char* ext : {".wav", ".ogg", ".au"})
    if (exists(stem + ext)) return stem + ext;
  return {};
}

// The file, read with its reader where the program has one; the reader's
// message when it fails.
std::string check_file(const std::string& path) {
  std::string found = path;
  if (!exists(found)) {
    found.clear();
    // Image names may come without an extension.
    for (const char* ext : {".tga", ".jpg", ".png", ".gif"})
      if (found.empty() && exists(path + ext)) found = path + ext;
    if (found.empty()) return "no such file";
  }
  const std::string lower = [&] {
    std::string s = found;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  auto ends = [&](const char* ext) {
    return lower.size() >= std::strlen(ext) && lower.compare(lower.size() - std::strlen(ext), std::string::npos, ext) == 0;
  };
  // The extension is matched on a lower-cased copy, so ".PNG" is read as an image too. A file that
  // is neither an image nor XML passes once it exists.
  if (ends(".png") || ends(".jpg") || ends(".tga") || ends(".gif")) {
    if (!ImageLib::LoadImage(found, false)) return "the image reader cannot read " + found;
  } else if (ends(".xml")) {
    Kit::XMLParser parser;
    if (!parser.OpenFile(found)) return parser.GetErrorText();
    Kit::XMLElement element;
    // The XML is read element by element to its end, so a fault anywhere in the file is caught,
    // not only one near the start.
    while (parser.NextElement(&element)) {
    }
    if (parser.HasFailed()) return parser.GetErrorText();
  }
  return {};
}

// Every character 0x21–0x7E has a picture and an advance in some layer.
std::string check_glyphs(Kit::Font* font) {
  auto* image_font = dynamic_cast<Kit::ImageFont*>(font);
  if (!image_font || !image_font->mFontData) return "not an image font";
  std::string missing;
  // Checks '!' through '~', leaving space out. A character counts when any layer has both a
  // nonzero image width and a nonzero advance. Missing characters are collected in order: lacking
  // '{' and '}' gives the message no glyph for "{}".
  for (int c = 0x21; c <= 0x7E; ++c) {
    bool drawn = false;
    for (const Kit::FontLayer& layer : image_font->mFontData->mFontLayerList)
      drawn = drawn || (layer.mCharData[c].mImageRect.mWidth > 0 && layer.mCharData[c].mWidth > 0);
    if (!drawn) missing += char(c);
  }
  return missing.empty() ? std::string() : "no glyph for \"" + missing + "\"";
}

} // namespace

int run_audit(const std::string& game_folder, const std::vector<Item>& items, std::ostream& out) {
  Printer print{out};
  // If chdir fails nothing else is checked; there is one required failure line with the system's
  // message, and the miss count is 1.
  if (::chdir(game_folder.c_str()) != 0) {
    print.line(false, true, "folder", game_folder, std::strerror(errno));
    return print.misses;
  }
  AuditApp app;
  vorsk::app::ResourceManager resources(&app);
  // The data paths are relative and resolve inside the game folder because of the chdir above.
  vorsk::app::Skin::set_attributes_file(std::string(kDataFolder) + "Skin.xml");
  vorsk::app::Skin::set_text_file(std::string(kDataFolder) + "en.xml");
  vorsk::app::Skin::set_resources_manifest_path(std::string(kDataFolder) + "resources.xml");
  vorsk::app::Skin::set_data_directory(kDataFolder);
  vorsk::app::Skin* skin = vorsk::app::Skin::create(&resources);

  // The manifest and the group, with the readers' own messages.
  for (const char* file : {"Skin.xml", "en.xml", "resources.xml"}) {
    const std::string why = check_file(std::string(kDataFolder) + file);
    print.line(why.empty(), true, "file", std::string(kDataFolder) + file, why);
  }
  bool loaded = true;
  std::string why;
  // A failed group load is reported but does not stop the audit. The later checks then see
  // whatever resources did get loaded.
  try {
    skin->load_resources(kGroup);
  } catch (const std::exception& e) {
    loaded = false;
    why = e.what();
    if (resources.HadError()) why += " (" + resources.GetErrorText() + ")";
  }
  print.line(loaded, true, "group", kGroup, why);

  // Strips divide into their cels; fonts hold the printable characters.
  for (const auto& [id, base] : resources.mImageMap) {
    auto* res = static_cast<Kit::ResourceManager::ImageRes*>(base);
    Kit::Image* image = res->mImage.GetImage();
    if (!image) continue;
    // An image whose size does not divide into its columns and rows is a required failure: 100
    // pixels wide in 3 columns, for example. Images that did not load are skipped here.
    if (image->GetWidth() % res->mCols != 0 || image->GetHeight() % res->mRows != 0)
      print.line(false, true, "cels", id,
                 std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) + " is not " +
                     std::to_string(res->mCols) + " cols by " + std::to_string(res->mRows) + " rows");
  }
  for (const auto& [id, base] : resources.mFontMap) {
    auto* res = static_cast<Kit::ResourceManager::FontRes*>(base);
    if (!res->mFont) continue;
    const std::string glyphs = check_glyphs(res->mFont);
    if (!glyphs.empty()) print.line(false, true, "glyphs", id, glyphs);
  }

  for (const Item& item : items) {
    const std::string kind = kind_name(item.kind);
    switch (item.kind) {
    case Kind::SkinAttr: {
      // The key has the form "path/@attribute" and is split at the last "/@", so "menu/help/@size"
      // asks for attribute "size" of "menu/help". A key without "/@" always fails.
      const std::size_t at = item.key.rfind("/@");
      const bool ok = at != std::string::npos && skin->has_attribute(item.key.substr(0, at), item.key.substr(at + 2));
      print.line(ok, item.required, kind, item.key);
      break;
    }
    case Kind::Text:
      // A text counts as present only when the skin's answer differs from the key itself.
      print.line(skin->text(item.key) != item.key, item.required, kind, item.key);
      break;
    case Kind::Image:
      print.line(skin->image_by_path(item.key) != nullptr, item.required, kind, item.key);
      break;
    case Kind::Font: {
      auto found = resources.mFontMap.find(item.key);
      const bool ok = found != resources.mFontMap.end() &&
                      static_cast<Kit::ResourceManager::FontRes*>(found->second)->mFont != nullptr;
      print.line(ok, item.required, kind, item.key);
      break;
    }
    case Kind::Sound: {
      // A button template stands for its four states.
      std::vector<std::string> paths;
      // A key holding "%state%" (7 characters) is expanded four times: "button_%state%" gives
      // "button_activated", "button_deactivated" and so on. Each expansion is looked up and
      // reported on its own line.
      const std::size_t state = item.key.find("%state%");
      if (state == std::string::npos) {
        paths.push_back(item.key);
      } else {
        for (const char* s : {"activated", "deactivated", "selected", "deselected"})
          paths.push_back(item.key.substr(0, state) + s + item.key.substr(state + 7));
      }
      for (const std::string& p : paths) {
        const std::string file = find_sound(kDataFolder + p);
        // Found is not enough: the player must read it to its end.
        const std::string why = file.empty() ? std::string() : check_sound_file(file);
        print.line(!file.empty() && why.empty(), item.required, kind, p, why);
      }
      break;
    }
    case Kind::File: {
      const std::string problem = check_file(item.key);
      print.line(problem.empty(), item.required, kind, item.key, problem);
      break;
    }
    case Kind::Playlist: {
      const std::string problem = check_file(item.key);
      print.line(problem.empty(), item.required, kind, item.key, problem);
      if (!problem.empty()) break;
      // The tracks, opened from the game's folder as the music player opens them.
      for (const auto& [track, why] : check_playlist(item.key)) print.line(why.empty(), item.required, "track", track, why);
      break;
    }
    }
  }
  // A help spot lives play_time ± 0.5 s: below 0.6 s its life can end as it starts.
  const int emitters = skin->int_attribute("menu/help", "movable_effects_size");
  // The effects are read as movable_effect0 up to one less than the skin's count. Each one under
  // 0.6 s is a required failure whatever the item list says.
  for (int j = 0; j < emitters; ++j) {
    const std::string path = "menu/help/movable_effect" + std::to_string(j);
    if (skin->float_attribute(path, "play_time") < 0.6f)
      print.line(false, true, "help", path + "/@play_time", "under 0.6 s");
  }
  // The skin is destroyed explicitly, before the resource manager and app it was created over go
  // out of scope.
  vorsk::app::Skin::destroy_instance();
  return print.misses;
}

} // namespace keyaudit
