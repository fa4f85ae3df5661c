/*
 * Tests how sub-level graphics settings are read: first the read_number_list parser for integer
 * and float positions, then SubLevelGraphics::load on a graphics file that names a separate frame
 * file. A load fills the frame sprites, sprites, animated sprites, portals and plain settings.
 * Positions it cannot take as written become problem texts, and the load still succeeds. A frame
 * file that cannot be read makes load return false with a failure text and keep none of the
 * settings.
 */
#include "Core/SubLevelGraphics.h"

#include "CoreTestSupport.h"
#include "vorsk/XmlAttributeDocument.h"

using namespace vorsk::zv::core;
using coretest::thrown_text;

namespace {

TEST(SubLevelGraphicsText, SpritePositions) {
  struct Case {
    const char* text;
    int count;
    std::int32_t x, y;
  };
  // The count is how many numbers were read, capped at the array size. Spaces around ';' are
  // allowed, and a dot ends a number, so "12.5;40" reads 12 and 5 and counts 3. An unreadable or
  // overflowing entry makes the count 0 and leaves both values 0.
  const Case cases[] = {
      {"120;45", 2, 120, 45},
      {"120 ; 45", 2, 120, 45},
      {"120;45;7", 3, 120, 45},
      {"120", 1, 120, 0},
      {"", 0, 0, 0},
      {"120 45", 2, 120, 5},
      {"12.5;40", 3, 12, 5},
      {"-3;+4", 2, -3, 4},
      {"x;4", 0, 0, 0},
      {"99999999999;1", 0, 0, 0},
  };
  // The values start at zero in each case, so any value the parser leaves unset shows as 0.
  for (const Case& c : cases) {
    std::int32_t values[3] = {};
    EXPECT_EQ(read_number_list(c.text, values, 3), c.count) << c.text;
    EXPECT_EQ(values[0], c.x) << c.text;
    EXPECT_EQ(values[1], c.y) << c.text;
  }
}

TEST(SubLevelGraphicsText, AnimatedPositions) {
  struct Case {
    const char* text;
    int count;
    float x, y;
  };
  // Float entries accept exponents and signs, and a third number beyond the limit of 2 is not
  // counted, so "1e2;-2;3" returns 2.
  const Case cases[] = {
      {"10.5;20.25", 2, 10.5f, 20.25f},
      {"10.5", 1, 10.5f, 0},
      {"1e2;-2;3", 2, 100, -2},
  };
  for (const Case& c : cases) {
    float values[2] = {};
    EXPECT_EQ(read_number_list(c.text, values, 2), c.count) << c.text;
    EXPECT_EQ(values[0], c.x) << c.text;
    EXPECT_EQ(values[1], c.y) << c.text;
  }
}

class SubLevelGraphicsTest : public coretest::CoreTest {
protected:
  // A document that fails to load is a test failure rather than a false result; the returned value
  // is SubLevelGraphics::load's own.
  bool load(SubLevelGraphics& graphics,
            const std::string& name = "data/levels-xml/GraphicsSettings/g.xml") {
    vorsk::XmlAttributeDocument document;
    EXPECT_TRUE(document.load(name));
    return graphics.load(document);
  }
};

TEST_F(SubLevelGraphicsTest, EverythingLoads) {
  write_graphics(
      "<settings background-image=\"bg01.jpg\" desktop_lx=\"800\" desktop_ly=\"600\">"
      "<way file=\"ways/a.way\"/><contour file=\"ways/c.way\"/>"
      "<platform position_y=\"560\" limit_left=\"40\" limit_right=\"760\"/></settings>"
      "<sprites><sprite0 id=\"rock\" position=\"120;45;7\" level=\"3\"/><sprite1 id=\"tree\" "
      "position=\"5;6\"/></sprites>"
      "<animated_sprites><sprite0 id=\"fire\" position=\"10.5;20.25\" level=\"2\" angle=\"1.5\" "
      "play_time=\"0.5\"/>"
      "</animated_sprites>"
      "<portals><portal0><portal_first id=\"p0a\" position=\"1;2\"/><portal_second "
      "position=\"3\"/></portal0>"
      "<portal1><portal_first position=\"1;2\"/><portal_second id=\"x\"/></portal1>"
      "<portal2><portal_first id=\"p2a\"/></portal2></portals>",
      "g.xml", "frame.xml",
      "<sub-level><sprites><sprite0 id=\"f0\" position=\"0;0\"/><sprite1 id=\"f1\" "
      "position=\"800;0\" level=\"9\"/>"
      "<sprite3 id=\"f3\"/></sprites></sub-level>");

  SubLevelGraphics g;
  ASSERT_TRUE(load(g));
  // Frame sprites stop at the first missing index, so sprite3, which follows an absent sprite2, is
  // not loaded.
  ASSERT_EQ(g.frame_sprites_count(), 2u);
  EXPECT_EQ(g.frame_sprite(1).id(), "f1");
  EXPECT_EQ(g.frame_sprite(1).x(), 800);
  EXPECT_EQ(g.frame_sprite(1).level(), 9);

  ASSERT_EQ(g.sprites_count(), 2u);
  EXPECT_EQ(g.sprite(0).x(), 0); // three numbers: no position
  // The level is still read from a sprite whose position was refused.
  EXPECT_EQ(g.sprite(0).level(), 3);
  EXPECT_EQ(g.sprite(1).y(), 6);

  ASSERT_EQ(g.animated_sprites_count(), 1u);
  const AnimatedSpriteDescriptor& fire = g.animated_sprite(0);
  EXPECT_EQ(fire.id, "fire");
  EXPECT_EQ(fire.x, 10.5f);
  EXPECT_EQ(fire.y, 20.25f);
  EXPECT_EQ(fire.level, 2);
  EXPECT_EQ(fire.angle, 1.5f);
  EXPECT_EQ(fire.play_time, 0.5f);

  // The list ends at portal1, whose first end has no id.
  ASSERT_EQ(g.portals_count(), 1u);
  EXPECT_EQ(g.portal_descriptor(0).first.id, "p0a");
  EXPECT_EQ(g.portal_descriptor(0).second.id, "");
  EXPECT_EQ(g.portal_descriptor(0).second.x, 3);

  EXPECT_EQ(g.background_image(), "bg01.jpg");
  EXPECT_EQ(g.desktop_lx(), 800);
  EXPECT_EQ(g.desktop_ly(), 600);
  EXPECT_EQ(g.way_file(), "ways/a.way");
  EXPECT_EQ(g.contour_file(), "ways/c.way");
  EXPECT_EQ(g.platform_position_y(), 560);
  EXPECT_EQ(g.platform_limit_left(), 40);
  EXPECT_EQ(g.platform_limit_right(), 760);

  // Positions that are not two numbers are taken as they read, and told.
  const std::string file = "data/levels-xml/GraphicsSettings/g.xml";
  // Each problem names the file, the section path under sub-level and the attribute, quotes the
  // text and gives the position used. Three numbers fall back to (0, 0), while a lone 3 is kept as
  // (3, 0). failure() stays empty because these problems do not stop the load.
  EXPECT_EQ(g.problems(),
            (std::vector<std::string>{
                file + ", section sub-level/sprites/sprite0, attribute position: \"120;45;7\" is "
                       "not two numbers; (0, 0) is used",
                file + ", section sub-level/portals/portal0/portal_second, attribute position: "
                       "\"3\" is not two numbers; (3, 0) is used"}));
  EXPECT_EQ(g.failure(), "");

  struct Lookup {
    std::function<void()> call;
    const char* failure;
  };
  const Lookup lookups[] = {
      {[&] { g.frame_sprite(2); }, "Attempt to take non-existent frame sprite"},
      {[&] { g.sprite(2); }, "Attempt to take non-existent sprite"},
      {[&] { g.animated_sprite(1); }, "Attempt to take non-existent animated_sprite"},
      {[&] { g.portal_descriptor(1); }, "Attempt to take non-existent portal"},
  };
  // An index equal to the count throws, with a message naming the kind of entry.
  for (const Lookup& l : lookups) EXPECT_EQ(thrown_text(l.call), l.failure);

  // The copy keeps its sprites after the original is replaced by a default-constructed object.
  SubLevelGraphics copy = g;
  g = SubLevelGraphics();
  EXPECT_EQ(g.sprites_count(), 0u);
  EXPECT_EQ(copy.sprite(1).id(), "tree");
}

TEST_F(SubLevelGraphicsTest, AMissingFrameFileFailsTheLoad) {
  write("data/levels-xml/GraphicsSettings/g.xml",
        "<zv><sub-level><settings background-image=\"b\"><frame "
        "file=\"gone.xml\"/></settings></sub-level></zv>");
  SubLevelGraphics g;
  EXPECT_FALSE(load(g));
  // A failed load keeps nothing, not even the background "b" that was read before the frame.
  EXPECT_EQ(g.background_image(), "");
  // The frame file is looked up in the graphics file's folder. The message gives that resolved
  // path, the reason and where the file was named.
  EXPECT_EQ(g.failure(),
            "frame file data/levels-xml/GraphicsSettings/gone.xml cannot be read: The file does not "
            "exist. (named in data/levels-xml/GraphicsSettings/g.xml, section "
            "sub-level/settings/frame, attribute file)");
}

} // namespace
