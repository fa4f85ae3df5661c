/*
 * Checks the generated art through the program's resource manager, which reads the manifest via
 * relative paths under the game's folder. The fixture constructs cwd_ from game_folder() before
 * app_ and manager_ and destroys it after them; the manager is made on first use and reset before
 * the app's shared images are cleaned. One test confirms that every id the game asks for exists
 * with enough cels, and another that grids divide each picture evenly and agree between ids that
 * share a file. A third makes sure no file in data/gui is named as another's alpha. The last turns
 * each colour's pictures into a dominant hue, or median saturation and value, and compares them
 * with kLooks.
 */
#include <gtest/gtest.h>

#include "AuditList.h"
#include "framework/app/AppBase.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "framework/imagelib/ImageLib.h"
#include "logic/Medals.h"
#include "support/AppWithDisplay.h"
#include "tools/GeneratedData.h"
#include "vorsk/app/gui/Skin.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Each colour yields four picture ids in wanted_images and has one entry in kLooks.
const char* const kColours[] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};

// An application whose shared images are read from the current folder.
class ArtApp : public Kit::AppBase {
public:
  ArtApp() {
    mDDInterface = new Kit::DDInterface(this);
    testsupport::SetPixelLayout(*mDDInterface, testsupport::PixelLayout::Xrgb8888);
  }
};

// The set the build generated, its manifest read by the program's resource
// manager from the game's folder.
class GameArtTest : public ::testing::Test {
protected:
  GameArtTest() : cwd_(testsupport::game_folder()) {}
  ~GameArtTest() override {
    // The manager goes first, then the app's shared images are cleaned.
    manager_.reset();
    app_.CleanSharedImages();
  }

  // Created on first use; a parse failure is recorded as a failed expectation and the manager is
  // still returned, so later lookups simply find fewer ids.
  Kit::ResourceManager& Manager() {
    if (!manager_) {
      manager_ = std::make_unique<Kit::ResourceManager>(&app_);
      EXPECT_TRUE(manager_->ParseManifest("data/resources.xml")) << manager_->GetErrorText();
    }
    return *manager_;
  }

  // Returns null for an unknown id; the cast assumes every entry of mImageMap is an ImageRes.
  Kit::ResourceManager::ImageRes* Entry(const std::string& id) {
    auto it = Manager().mImageMap.find(id);
    return it == Manager().mImageMap.end() ? nullptr : static_cast<Kit::ResourceManager::ImageRes*>(it->second);
  }

  testsupport::InFolder cwd_;
  ArtApp app_;
  std::unique_ptr<Kit::ResourceManager> manager_;
};

// Every id the play screen, the trophy room, the help page and the campaign
// map ask for, with the least number of cels each must have.
std::map<std::string, int> wanted_images(const std::string& bonus_word) {
  // Each value is the least cel count for that id; assigning the same id again overwrites the
  // earlier count.
  std::map<std::string, int> ids;
  for (const char* c : kColours) {
    // For "red" this gives ball-red 8, platform_ball_red 1, colorbomb-red 8 and consuming_red 4.
    ids["ball-" + std::string(c)] = 8;
    ids["platform_ball_" + std::string(c)] = 1;
    ids["colorbomb-" + std::string(c)] = 8;
    ids["consuming_" + std::string(c)] = 4;
  }
  for (const char* id : {"ball-wild", "wild_ball_stars", "ball_glowing_active", "ball_glowing_passive",
                         "ball-bomb", "ball-bomb_intensive", "ball-lightning", "ball-lightning_intensive",
                         "ball-aiming_hit", "ball-aiming_hit_intensive", "consuming_wild",
                         "platform_lightning0", "platform_lightning1", "platform_lightning2",
                         "jewel0_glowing", "jewel1_glowing", "jewel2_glowing", "gorvath_head", "gorvath_tail",
                         "door", "star_tail", "star_shining", "catch_bonus_star_small", "catch_bonus_star_big",
                         "lightning_effect", "lightning_intensive_effect", "explosion_center_star",
                         "explosion_star0", "explosion_star1", "intensify_effect", "roll_in_center_star",
                         "roll_in_star0", "roll_in_star1", "effect_level_complete",
                         "effect_level_complete_explosion_star0", "effect_level_complete_explosion_star1",
                         "effect_head_and_tail_destroing_star0", "effect_head_and_tail_destroing_star1",
                         "effect_medal", "menu/help/static_effect0", "menu/help/static_effect1",
                         "menu/help/movable_effect0"})
    ids[id] = 4;
  for (const char* id : {"ball_shadow", "platform", "platform_shadow", "platform_ball_wild", "platform_ball_bomb",
                         "platform_ball_lightning", "platform_ball_aiming_hit", "colorbomb_shadow", "lift",
                         "menu/game/interface/life-image", "menu/game/interface/coin-image",
                         "menu/game/interface/level-progress", "menu/game/background"})
    ids[id] = 1;
  // Falling bonuses turn: rotation strips, each with its shadow.
  std::vector<std::string> bonuses = {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning",
                                      "pull_in", "intensifier", "progress", "jewel0", "jewel1", "jewel2",
                                      "coin", "aiming_hit", "sequence_acceleration"};
  // One id per byte of the word: a 5-byte word adds letter_0 through letter_4.
  for (std::size_t i = 0; i < bonus_word.size(); ++i) bonuses.push_back("letter_" + std::to_string(i));
  for (const std::string& b : bonuses) {
    // Rotation strips need 8 cels, while each shadow needs only one.
    ids[b] = 8;
    ids[b + "_shadow"] = 1;
  }
  // Every medal kind has three ids, named with suffixes 0, 1 and 2.
  for (int kind = 0; kind < vorsk::zv::logic::medal_kind_count; ++kind)
    for (int g = 0; g < 3; ++g)
      ids["menu/game/medals/" + std::string(vorsk::zv::logic::medal_name(kind)) + std::to_string(g)] = 1;
  // Three stages, each with three sublevels, give 3 level-button groups and 9 sublevel-button
  // groups.
  for (int l = 0; l < 3; ++l) {
    const std::string level = "menu/campaign/level-button/stage" + std::to_string(l) + "/";
    ids[level + "light_on"] = ids[level + "shine_static"] = 1;
    ids[level + "shine_dynamic"] = 4;
    for (int s = 0; s < 3; ++s) {
      const std::string sub = "menu/campaign/sublevel-button/stage" + std::to_string(l) + "-" + std::to_string(s) + "/";
      ids[sub + "image"] = ids[sub + "image_record"] = ids[sub + "shine_static"] = 1;
      ids[sub + "shine_dynamic"] = ids[sub + "animation"] = 4;
    }
  }
  return ids;
}

TEST_F(GameArtTest, EveryImageIdLoadsThroughTheManifestWithItsCels) {
  ASSERT_TRUE(Manager().LoadResources("Common")) << Manager().GetErrorText();
  // One letter picture per letter of the word the text table holds.
  vorsk::app::Skin::set_text_file("data/en.xml");
  // The skin exists only to read the bonus word, and is destroyed right after so no instance
  // outlives the test.
  vorsk::app::Skin* skin = vorsk::app::Skin::create(nullptr);
  const std::string word = skin->text("menu/bonus_word");
  vorsk::app::Skin::destroy_instance();
  // The length is counted in bytes, which is one letter picture per byte.
  ASSERT_EQ(word.size(), 5u);
  const auto wanted = wanted_images(word);
  for (const auto& [id, least] : wanted) {
    SCOPED_TRACE(id);
    Kit::ResourceManager::ImageRes* entry = Entry(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mResGroup, "Common");
    // GetImageThrow loads the picture through the manager, unlike Entry, which only reads the
    // manifest's record.
    Kit::Image* image = Manager().GetImageThrow(id).GetImage();
    ASSERT_NE(image, nullptr);
    // Columns times rows is the number of cels, so an 8 by 1 strip meets a least count of 8.
    EXPECT_GE(entry->mCols * entry->mRows, least);
    EXPECT_GT(image->GetCelWidth(), 0);
    EXPECT_GT(image->GetCelHeight(), 0);
  }
}

TEST_F(GameArtTest, StripsDivideIntoEqualCelsAndIdsOfOneFileAgree) {
  std::map<std::string, std::pair<int, int>> grids;
  for (const auto& [id, base] : Manager().mImageMap) {
    SCOPED_TRACE(id);
    auto* entry = static_cast<Kit::ResourceManager::ImageRes*>(base);
    // The file is loaded straight from disk, independent of the manager, to get its true size.
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImage(entry->mPath, false);
    ASSERT_NE(picture, nullptr) << entry->mPath;
    // A 256-pixel-wide strip with 8 columns splits into cels 32 pixels wide; any remainder would
    // cut a cel.
    EXPECT_EQ(picture->mWidth % entry->mCols, 0);
    EXPECT_EQ(picture->mHeight % entry->mRows, 0);
    const auto grid = std::make_pair(entry->mCols, entry->mRows);
    // emplace reports false when the path was already seen, and then the grid must equal the first
    // one recorded.
    const auto [it, first] = grids.emplace(entry->mPath, grid);
    EXPECT_TRUE(first || it->second == grid) << entry->mPath << " is named with two grids";
  }
}

TEST_F(GameArtTest, NoPictureIsNamedAsAnotherOnesAlpha) {
  // "_name.png" beside "name.png" would be read as name's alpha.
  std::set<std::string> files;
  // The relative path resolves against the current folder, which is the game's folder.
  for (const auto& f : std::filesystem::recursive_directory_iterator("data/gui"))
    if (f.is_regular_file()) files.insert(f.path().generic_string());
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) {
    const auto slash = f.rfind('/');
    // For data/gui/a/b.png this looks for data/gui/a/_b.png.
    EXPECT_EQ(files.count(f.substr(0, slash + 1) + "_" + f.substr(slash + 1)), 0u) << f;
  }
}

// The hue (degrees), saturation and value of a pixel 0xAARRGGBB.
struct Hsv {
  double h, s, v;
};
// Standard RGB to HSV conversion; for pure red 0xFFFF0000, d is 1, h is 60·fmod(6, 6) = 0, s is 1
// and v is 1.
Hsv hsv(std::uint32_t argb) {
  const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
  const double top = std::max({r, g, b}), low = std::min({r, g, b}), d = top - low;
  double h = 0;
  if (d > 0) {
    // Adding 6 before fmod keeps the hue non-negative when blue exceeds green near red.
    if (top == r) h = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (top == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  // Black has top 0, so its saturation is set to 0 instead of dividing by zero.
  return {h, top > 0 ? d / top : 0, top};
}

// What a colour's pictures must show: a hue range for the bright colours,
// low saturation and a band of brightness for the others.
struct ColourLook {
  const char* name;
  double hue_from, hue_to; // may wrap past 360
  double value_from, value_to;
  bool grey;
};

// The grey looks ignore the hue fields and use only the value band, while red's range wraps past
// 360.
const ColourLook kLooks[] = {
    {"red", 345, 375, 0, 1, false},   {"green", 90, 160, 0, 1, false}, {"blue", 205, 250, 0, 1, false},
    {"yellow", 40, 70, 0, 1, false},  {"purple", 265, 310, 0, 1, false},
    {"black", 0, 0, 0, 0.4, true},    {"grey", 0, 0, 0.42, 0.7, true},  {"white", 0, 0, 0.72, 1, true},
};

// Over the opaque part: the most common hue of the coloured pixels, or the
// median saturation and value.
struct Measure {
  // A hue of -1 means that no coloured pixel was found.
  double hue = -1, saturation = 0, value = 0;
};
Measure measure(const std::string& path) {
  Measure m;
  std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImage(path, false);
  if (!picture) return m;
  std::vector<double> bins(18, 0), saturations, values;
  for (int i = 0; i < picture->mWidth * picture->mHeight; ++i) {
    const std::uint32_t p = picture->mBits[i];
    // Pixels with alpha below 128 are treated as transparent and skipped.
    if ((p >> 24) < 128) continue;
    const Hsv c = hsv(p);
    saturations.push_back(c.s);
    values.push_back(c.v);
    // Only pixels saturated and bright enough vote for a hue, in eighteen 20-degree bins; the
    // modulo guards hues that round to 360.
    if (c.s >= 0.3 && c.v >= 0.2) bins[std::size_t(c.h / 20) % 18] += 1;
  }
  if (values.empty()) return m;
  std::sort(saturations.begin(), saturations.end());
  std::sort(values.begin(), values.end());
  // For an even count this takes the upper of the two middle values.
  m.saturation = saturations[saturations.size() / 2];
  m.value = values[values.size() / 2];
  const auto top = std::max_element(bins.begin(), bins.end());
  // The hue is reported as the centre of its bin: bin 0 gives 10, bin 17 gives 350.
  if (*top > 0) m.hue = 20.0 * double(top - bins.begin()) + 10;
  return m;
}

TEST_F(GameArtTest, EachColoursPicturesShowThatColour) {
  for (const ColourLook& look : kLooks) {
    const std::string c = look.name;
    for (const std::string& id : {"ball-" + c, "platform_ball_" + c, "colorbomb-" + c, "consuming_" + c}) {
      SCOPED_TRACE(id);
      Kit::ResourceManager::ImageRes* entry = Entry(id);
      ASSERT_NE(entry, nullptr);
      const Measure m = measure(entry->mPath);
      if (look.grey) {
        EXPECT_LT(m.saturation, 0.25);
        EXPECT_GE(m.value, look.value_from);
        EXPECT_LE(m.value, look.value_to);
      } else {
        ASSERT_GE(m.hue, 0) << "no coloured pixels";
        // Hues below the lower bound are shifted by 360 so that wrapped ranges work: a measured 10
        // becomes 370, inside red's 345 to 375.
        const double hue = m.hue < look.hue_from ? m.hue + 360 : m.hue;
        EXPECT_GE(hue, look.hue_from);
        EXPECT_LE(hue, look.hue_to);
      }
    }
  }
}

} // namespace
