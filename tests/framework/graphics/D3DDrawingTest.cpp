// The renderer's drawing: the exact primitives it sends for images, lines,
// rectangles and polygons, the clipping of quads and of triangles across
// texture pieces, and the pixels a frame drawn through it ends with.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/graphics/D3DDrawing.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/graphics/Transform.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/faults.h"
#include "support/D3DScene.h"

namespace {

using namespace platform;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;
using platform::d3d::D3DTLVERTEX;
using testsupport::D3DScene;

// One vertex read back from a recorded DrawPrimitive call: screen position, colour packed as ARGB,
// and texture coordinates.
struct V {
  float x, y;
  uint32_t color;
  float u, v;
};

// One recorded DrawPrimitive: its primitive type name as printed and its vertices in order.
struct Primitive {
  std::string type;
  std::vector<V> vertices;
};

// The DrawPrimitive calls recorded since the last clear.
std::vector<Primitive> Primitives() {
  std::vector<Primitive> out;
  for (const auto& call : headless::d3d_calls()) {
    if (call.method != "DrawPrimitive") continue;
    Primitive p;
    // The type is the text before the first comma of the arguments.
    p.type = call.arguments.substr(0, call.arguments.find(','));
    size_t at = call.arguments.find(':');
    // Vertices follow the first colon, each written as "(x,y #colour u,v)"; after reading one, the
    // search moves on to its closing parenthesis, so the next '(' found starts the next vertex.
    // Without a colon no vertices are read.
    while (at != std::string::npos && (at = call.arguments.find('(', at)) != std::string::npos) {
      V v{};
      EXPECT_EQ(5, std::sscanf(call.arguments.c_str() + at, "(%f,%f #%x %f,%f)", &v.x, &v.y,
                               &v.color, &v.u, &v.v));
      p.vertices.push_back(v);
      at = call.arguments.find(')', at);
    }
    out.push_back(p);
  }
  return out;
}

// Positions must match within 1e-4, texture coordinates within 1e-5 and colours exactly. The size
// check is an ASSERT, which returns from this helper before it indexes past the shorter list; the
// calling test carries on.
void ExpectVertices(const std::vector<V>& expected, const std::vector<V>& got) {
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(expected[i].x, got[i].x, 1e-4);
    EXPECT_NEAR(expected[i].y, got[i].y, 1e-4);
    EXPECT_EQ(expected[i].color, got[i].color);
    EXPECT_NEAR(expected[i].u, got[i].u, 1e-5);
    EXPECT_NEAR(expected[i].v, got[i].v, 1e-5);
  }
}

// A scene whose calls are recorded and not drawn, the scene already begun.
class Recorded {
public:
  // PreDraw begins the scene; rasterising is then turned off so calls are only recorded, and the
  // log is cleared so only the test's own calls show.
  explicit Recorded(const headless::D3DProfile& profile = {}) : scene(profile) {
    EXPECT_TRUE(scene.renderer->PreDraw());
    headless::set_d3d_rasterising(false);
    headless::record_d3d_calls(true);
    headless::clear_d3d_calls();
  }

  // An opaque image of the size, uploaded, its calls forgotten.
  std::unique_ptr<Kit::MemoryImage> Image(int width, int height, uint32_t flags = 0) {
    // Every pixel is opaque grey, and the texture flags are set before the texture is created.
    // Clearing afterwards keeps the upload's calls out of the test's counts.
    auto image = std::make_unique<Kit::MemoryImage>(&scene.host.app);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF808080);
    image->SetBits(pixels.data(), width, height, true);
    image->mTextureFlags = flags;
    EXPECT_TRUE(scene.renderer->CreateImageTexture(image.get()));
    headless::clear_d3d_calls();
    return image;
  }

  D3DScene scene;
};

constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST(D3DDrawing, ABlitIsOneStripPerPieceShiftedByHalfAPixel) {
  Recorded r;
  auto small = r.Image(100, 100);
  r.scene.renderer->Blit(small.get(), 10, 20, Rect(0, 0, 100, 100), Color::White, DrawMode::Normal,
                         false);
  std::vector<Primitive> sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("TRIANGLESTRIP", sent[0].type);
  // 100 texels of a 128-wide texture: 100 / 128 = 0.78125. Every corner sits half a pixel up and
  // left of the destination, so (10, 20) becomes (9.5, 19.5).
  const float m = 0.78125f;
  ExpectVertices({{9.5f, 19.5f, kWhite, 0, 0},
                  {9.5f, 119.5f, kWhite, 0, m},
                  {109.5f, 19.5f, kWhite, m, 0},
                  {109.5f, 119.5f, kWhite, m, m}},
                 sent[0].vertices);

  auto wide = r.Image(640, 480);
  r.scene.renderer->Blit(wide.get(), 0, 0, Rect(0, 0, 640, 480), Color(255, 0, 0, 128),
                         DrawMode::Normal, false);
  sent = Primitives();
  // 640 by 480 is split into a 512-wide and a 128-wide piece, each 512 tall. The first strip
  // covers columns 0..511 with u 0..1, the second 512..639 with u 0..1 of its own 128, and v is
  // 480 / 512 = 0.9375 in both.
  ASSERT_EQ(2u, sent.size());
  // Color(255, 0, 0, 128) packs as alpha 0x80 over red 0xFF.
  const uint32_t red = 0x80FF0000;
  ExpectVertices({{-0.5f, -0.5f, red, 0, 0},
                  {-0.5f, 479.5f, red, 0, 0.9375f},
                  {511.5f, -0.5f, red, 1, 0},
                  {511.5f, 479.5f, red, 1, 0.9375f}},
                 sent[0].vertices);
  ExpectVertices({{511.5f, -0.5f, red, 0, 0},
                  {511.5f, 479.5f, red, 0, 0.9375f},
                  {639.5f, -0.5f, red, 1, 0},
                  {639.5f, 479.5f, red, 1, 0.9375f}},
                 sent[1].vertices);
  const std::vector<std::string> textures = testsupport::D3DCallLines({"SetTexture"});
  ASSERT_EQ(2u, textures.size());
  EXPECT_NE(textures[0], textures[1]) << "each strip with its own piece";

  // A part of the image starting inside the second piece.
  headless::clear_d3d_calls();
  r.scene.renderer->Blit(wide.get(), 3, 4, Rect(576, 240, 32, 16), Color::White, DrawMode::Normal,
                         false);
  sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  // Source x 576 is 64 columns into the second piece of 128, so u runs from 64 / 128 = 0.5 to 96 /
  // 128 = 0.75, and v from 240 / 512 to 256 / 512.
  ExpectVertices({{2.5f, 3.5f, kWhite, 0.5f, 240 / 512.0f},
                  {2.5f, 19.5f, kWhite, 0.5f, 256 / 512.0f},
                  {34.5f, 3.5f, kWhite, 0.75f, 240 / 512.0f},
                  {34.5f, 19.5f, kWhite, 0.75f, 256 / 512.0f}},
                 sent[0].vertices);

  headless::clear_d3d_calls();
  r.scene.renderer->Blit(wide.get(), 3, 4, Rect(0, 0, 0, 16), Color::White, DrawMode::Normal,
                         false);
  r.scene.renderer->Blit(wide.get(), 3, 4, Rect(600, 0, 50, 16), Color::White, DrawMode::Normal,
                         false);
  EXPECT_TRUE(Primitives().empty()) << "an empty source, or one leaving the image";
}

TEST(D3DDrawing, TexturedDrawingSetsBlendAndFilterBeforeItsPieces) {
  Recorded r;
  auto image = r.Image(8, 8);
  // Additive mode with the final argument true: the two blend states come first, then the three
  // stage-0 filter states, and only then the strip, so the piece is drawn with both already in
  // force.
  r.scene.renderer->Blit(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, DrawMode::Additive,
                         true);
  const std::vector<std::string> calls =
      testsupport::D3DCallLines({"SetRenderState", "SetTextureStageState", "DrawPrimitive"});
  ASSERT_EQ(6u, calls.size());
  EXPECT_EQ("SetRenderState(SRCBLEND, 5)", calls[0]);
  EXPECT_EQ("SetRenderState(DESTBLEND, 2)", calls[1]);
  EXPECT_EQ("SetTextureStageState(0, MINFILTER, 2)", calls[2]);
  EXPECT_EQ("SetTextureStageState(0, MAGFILTER, 2)", calls[3]);
  EXPECT_EQ("SetTextureStageState(0, MIPFILTER, 2)", calls[4]);
  EXPECT_EQ(0u, calls[5].find("DrawPrimitive(TRIANGLESTRIP"));
}

TEST(D3DDrawing, AMatrixBlitInsideTheClipIsAStripAndACutOneAClippedFan) {
  Recorded r;
  auto image = r.Image(10, 10);
  Kit::Matrix3 m;
  Kit::Matrix3Translate(m, 5, 5);
  const Rect roomy(0, 0, 100, 100);
  // Translation 5 plus the position (1, 2), less the half pixel, puts the top-left corner at (5.5,
  // 6.5). The 10-texel image sits in a 16-wide texture, so u and v reach 10 / 16.
  r.scene.renderer->BlitMatrix(image.get(), &roomy, Color::White, DrawMode::Normal,
                               Rect(0, 0, 10, 10), m, false, 1, 2, false);
  std::vector<Primitive> sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("TRIANGLESTRIP", sent[0].type);
  const float e = 10 / 16.0f;
  ExpectVertices({{5.5f, 6.5f, kWhite, 0, 0},
                  {5.5f, 16.5f, kWhite, 0, e},
                  {15.5f, 6.5f, kWhite, e, 0},
                  {15.5f, 16.5f, kWhite, e, e}},
                 sent[0].vertices);

  // The clip's right edge at x = 10.5 cuts the quad through its middle.
  headless::clear_d3d_calls();
  const Rect cut(0, 0, 10, 100);
  Kit::Matrix3 half;
  Kit::Matrix3Translate(half, 0.5f, 0);
  // Translation 0.5 plus x 5, less the half pixel, puts the quad at x 5..15 and y 0..10 (0 + 0.5 -
  // 0.5). The clip at x 10 therefore keeps exactly the left half, and u stops at e / 2.
  r.scene.renderer->BlitMatrix(image.get(), &cut, Color::White, DrawMode::Normal,
                               Rect(0, 0, 10, 10), half, false, 5, 0.5f, false);
  sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("TRIANGLEFAN", sent[0].type);
  // Around the quad, the right half cut off at x = 10; the pass that cuts
  // starts with the edge from the last corner to the first.
  ExpectVertices({{10, 0, kWhite, e / 2, 0},
                  {5, 0, kWhite, 0, 0},
                  {5, 10, kWhite, 0, e},
                  {10, 10, kWhite, e / 2, e}},
                 sent[0].vertices);

  headless::clear_d3d_calls();
  const Rect far(200, 200, 10, 10);
  // A clip far from the quad leaves nothing to draw, yet one SetTexture is still sent.
  r.scene.renderer->BlitMatrix(image.get(), &far, Color::White, DrawMode::Normal,
                               Rect(0, 0, 10, 10), m, false, 0, 0, false);
  EXPECT_TRUE(Primitives().empty()) << "clipped away";
  EXPECT_EQ(1u, testsupport::D3DCallLines({"SetTexture"}).size());

  // Mirrored blits take no clip: the quad goes out whole even off screen.
  headless::clear_d3d_calls();
  // Mirrored at (-5, -5): the texture's left edge u = 0 lands on the right side, x = -5 + 10 - 0.5
  // = 4.5, and u = e lands on the left at -5.5.
  r.scene.renderer->BlitMirrored(image.get(), -5, -5, Rect(0, 0, 10, 10), Color::White,
                                 DrawMode::Normal, false);
  sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("TRIANGLESTRIP", sent[0].type);
  ExpectVertices({{4.5f, -5.5f, kWhite, 0, 0},
                  {4.5f, 4.5f, kWhite, 0, e},
                  {-5.5f, -5.5f, kWhite, e, 0},
                  {-5.5f, 4.5f, kWhite, e, e}},
                 sent[0].vertices);
}

TEST(D3DDrawing, TheCentredStartHalvesInFloatingPoint) {
  Recorded r;
  auto image = r.Image(5, 3);
  Kit::Matrix3 identity;
  // The last argument true centres the 5 by 3 source on (10, 20): the corners are (10 - 2.5, 20 -
  // 1.5) and (10 + 2.5, 20 + 1.5), with the halves kept as fractions.
  r.scene.renderer->BlitMatrix(image.get(), nullptr, Color::White, DrawMode::Normal,
                               Rect(0, 0, 5, 3), identity, false, 10, 20, true);
  const std::vector<Primitive> sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  // (x - sw / 2, y - sh / 2) without the half-pixel shift, odd sizes too.
  EXPECT_FLOAT_EQ(7.5f, sent[0].vertices[0].x);
  EXPECT_FLOAT_EQ(18.5f, sent[0].vertices[0].y);
  EXPECT_FLOAT_EQ(12.5f, sent[0].vertices[3].x);
  EXPECT_FLOAT_EQ(21.5f, sent[0].vertices[3].y);

  // Turned a quarter: about the source point (sw / 2 - 0.5, sh / 2 - 0.5),
  // which lands on (x - 0.5, y - 0.5); the quad's middle lies half a pixel
  // right and down from it before the turn.
  headless::clear_d3d_calls();
  Kit::Matrix3 turn;
  Kit::Matrix3Rotate(turn, float(M_PI / 2));
  r.scene.renderer->BlitMatrix(image.get(), nullptr, Color::White, DrawMode::Normal,
                               Rect(0, 0, 5, 3), turn, false, 10, 20, true);
  const std::vector<V> q = Primitives().at(0).vertices;
  // The expected middle: (9.5, 19.5) plus the half-pixel offset from the turn centre to the quad's
  // middle, turned by the same matrix.
  const Kit::Vector2 middle = turn.TransformPoint(0.5f, 0.5f);
  EXPECT_NEAR(9.5f + middle.x, (q[0].x + q[3].x) / 2, 1e-4);
  EXPECT_NEAR(19.5f + middle.y, (q[0].y + q[3].y) / 2, 1e-4);
  // A quarter turn swaps the sides, so the 3-tall source now spans 3 pixels across.
  EXPECT_NEAR(3.0f, std::fabs(q[3].x - q[0].x), 1e-4) << "turned: 3 wide now";
}

TEST(D3DDrawing, StretchedRotatedAndFloatBlitsBuildTheirMatrices) {
  Recorded r;
  auto image = r.Image(8, 4);
  const Rect clip(0, 0, 320, 240);
  // The 8 by 4 image fills an 8 by 4 texture, so u and v both reach 1.
  const float u = 8 / 8.0f, v = 4 / 4.0f;
  struct Case {
    const char* name;
    void (*draw)(Kit::D3DInterface&, Kit::MemoryImage*, const Rect&);
    std::vector<V> quad;
  };
  // Stretched into (20, 30, 16, 12), the corners lie at 19.5..35.5 and 29.5..41.5. At the float
  // position (3.25, 4.75), the half-pixel shift gives 2.75 and 4.25, fractions kept.
  const Case cases[] = {
      {"stretched",
       [](Kit::D3DInterface& d, Kit::MemoryImage* i, const Rect& c) {
         d.BlitStretched(i, Rect(20, 30, 16, 12), Rect(0, 0, 8, 4), c, Color::White,
                         DrawMode::Normal, false, false);
       },
       {{19.5f, 29.5f, kWhite, 0, 0},
        {19.5f, 41.5f, kWhite, 0, v},
        {35.5f, 29.5f, kWhite, u, 0},
        {35.5f, 41.5f, kWhite, u, v}}},
      {"stretched and mirrored: the left edge lands on the right",
       [](Kit::D3DInterface& d, Kit::MemoryImage* i, const Rect& c) {
         d.BlitStretched(i, Rect(20, 30, 16, 12), Rect(0, 0, 8, 4), c, Color::White,
                         DrawMode::Normal, true, true);
       },
       {{35.5f, 29.5f, kWhite, 0, 0},
        {35.5f, 41.5f, kWhite, 0, v},
        {19.5f, 29.5f, kWhite, u, 0},
        {19.5f, 41.5f, kWhite, u, v}}},
      {"at a float position",
       [](Kit::D3DInterface& d, Kit::MemoryImage* i, const Rect& c) {
         d.BlitAtFloat(i, 3.25f, 4.75f, Rect(0, 0, 8, 4), c, Color::White, DrawMode::Normal);
       },
       {{2.75f, 4.25f, kWhite, 0, 0},
        {2.75f, 8.25f, kWhite, 0, v},
        {10.75f, 4.25f, kWhite, u, 0},
        {10.75f, 8.25f, kWhite, u, v}}},
      {"rotated a half turn about its centre",
       [](Kit::D3DInterface& d, Kit::MemoryImage* i, const Rect& c) {
         // Drawn at (50, 60) and turned a half turn about (50 + 4, 60 + 2): source corner (0, 0)
         // goes to (58, 64), which is (57.5, 63.5) after the half-pixel shift, and corner (8, 4)
         // goes to (50, 60), which becomes (49.5, 59.5).
         d.BlitRotated(i, 50, 60, c, Color::White, DrawMode::Normal, M_PI, 4, 2, Rect(0, 0, 8, 4));
       },
       {{57.5f, 63.5f, kWhite, 0, 0},
        {57.5f, 59.5f, kWhite, 0, v},
        {49.5f, 63.5f, kWhite, u, 0},
        {49.5f, 59.5f, kWhite, u, v}}},
  };
  // Each drawing starts from a cleared log, so the single strip checked is its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::clear_d3d_calls();
    c.draw(*r.scene.renderer, image.get(), clip);
    const std::vector<Primitive> sent = Primitives();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("TRIANGLESTRIP", sent[0].type);
    ExpectVertices(c.quad, sent[0].vertices);
  }
  // Which of them filter: float and rotated always, stretched unless fast.
  headless::clear_d3d_calls();
  // gLinearFilter holds the filter choice of the last draw; the seventh argument true asks for the
  // fast stretch.
  r.scene.renderer->BlitStretched(image.get(), Rect(0, 0, 16, 8), Rect(0, 0, 8, 4), clip,
                                  Color::White, DrawMode::Normal, true, false);
  EXPECT_FALSE(Kit::gLinearFilter) << "a fast stretch samples the nearest texel";
  r.scene.renderer->BlitStretched(image.get(), Rect(0, 0, 16, 8), Rect(0, 0, 8, 4), clip,
                                  Color::White, DrawMode::Normal, false, false);
  EXPECT_TRUE(Kit::gLinearFilter);
}

TEST(D3DDrawing, LinesRectanglesAndPolygonsAreUntextured) {
  Recorded r;
  const Color c(10, 20, 30, 40);
  // Color(10, 20, 30, 40) packed as ARGB: alpha 40 = 0x28, then 0x0A, 0x14, 0x1E.
  const uint32_t packed = 0x280A141E;
  r.scene.renderer->DrawLine(0, 0, 10, 0, c, DrawMode::Normal);
  r.scene.renderer->FillRect(Rect(2, 3, 4, 5), c, DrawMode::Normal);
  const Kit::Point concave[] = {{0, 0}, {10, 0}, {5, 3}, {10, 10}, {0, 10}};
  r.scene.renderer->FillPolygon(concave, 5, nullptr, c, DrawMode::Normal, 100, 200);
  r.scene.renderer->FillPolygon(concave, 2, nullptr, c, DrawMode::Normal, 0, 0);
  std::vector<Primitive> sent = Primitives();
  ASSERT_EQ(3u, sent.size()) << "two points fill nothing";
  EXPECT_EQ("LINESTRIP", sent[0].type);
  // The line keeps its endpoints unshifted and adds a third vertex half a pixel past the end,
  // (10.5, 0.5).
  ExpectVertices({{0, 0, packed, 0, 0}, {10, 0, packed, 0, 0}, {10.5f, 0.5f, packed, 0, 0}},
                 sent[0].vertices);
  EXPECT_EQ("TRIANGLESTRIP", sent[1].type);
  // The rectangle takes the half-pixel shift: (2, 3, 4, 5) spans 1.5..5.5 and 2.5..7.5.
  ExpectVertices({{1.5f, 2.5f, packed, 0, 0},
                  {1.5f, 7.5f, packed, 0, 0},
                  {5.5f, 2.5f, packed, 0, 0},
                  {5.5f, 7.5f, packed, 0, 0}},
                 sent[1].vertices);
  EXPECT_EQ("TRIANGLEFAN", sent[2].type) << "a concave polygon is fanned from its first point";
  // The polygon's points are offset by (100, 200) with no half-pixel shift and are sent in their
  // own order.
  ExpectVertices({{100, 200, packed, 0, 0},
                  {110, 200, packed, 0, 0},
                  {105, 203, packed, 0, 0},
                  {110, 210, packed, 0, 0},
                  {100, 210, packed, 0, 0}},
                 sent[2].vertices);
  // Untextured drawing binds no texture: each SetTexture it sends clears stage 0.
  for (const std::string& t : testsupport::D3DCallLines({"SetTexture"}))
    EXPECT_EQ("SetTexture(0, null)", t);

  headless::clear_d3d_calls();
  const Rect clip(0, 0, 105, 205);
  // With a clip of 105 by 205, the fan is cut to it; the additive mode leaves its destination
  // blend as the last render state sent.
  r.scene.renderer->FillPolygon(concave, 5, &clip, c, DrawMode::Additive, 100, 200);
  sent = Primitives();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("TRIANGLEFAN", sent[0].type);
  for (const V& v : sent[0].vertices) {
    EXPECT_LE(v.x, 105.0f);
    EXPECT_LE(v.y, 205.0f);
  }
  EXPECT_EQ("SetRenderState(DESTBLEND, 2)", testsupport::D3DCallLines({"SetRenderState"}).back());
}

TEST(D3DDrawing, TrianglesOfOnePieceGoInBatchesOf100) {
  Recorded r;
  auto image = r.Image(16, 16);
  // 250 triangles of 3 vertices each; only vertex 4 has its own colour, the rest have 0.
  std::vector<Kit::TriangleVertex> triangles(250 * 3);
  for (size_t i = 0; i < triangles.size(); ++i)
    triangles[i] =
        Kit::TriangleVertex{float(i % 7), float(i % 5), 0.5f, 0.25f, i == 4 ? 0xFF0000FFu : 0u};
  r.scene.renderer->BlitTriangles(triangles.data(), 250, Color(255, 255, 255, 128),
                                  DrawMode::Normal, image.get(), 10, 20, false);
  const std::vector<Primitive> sent = Primitives();
  // Sent 100 triangles at a time: 300 and 300 vertices, then the remaining 50 triangles as 150.
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(300u, sent[0].vertices.size());
  EXPECT_EQ(300u, sent[1].vertices.size());
  EXPECT_EQ(150u, sent[2].vertices.size());
  for (const Primitive& p : sent) EXPECT_EQ("TRIANGLELIST", p.type);
  EXPECT_EQ(1u, testsupport::D3DCallLines({"SetTexture"}).size()) << "set once";
  // Offset added, no half-pixel shift, texture coordinates in piece units
  // (16 of 16 texels: unchanged), colour 0 takes the draw colour.
  const V first = sent[0].vertices[0];
  EXPECT_FLOAT_EQ(10.0f, first.x);
  EXPECT_FLOAT_EQ(20.0f, first.y);
  EXPECT_FLOAT_EQ(0.5f, first.u);
  EXPECT_FLOAT_EQ(0.25f, first.v);
  // Colour 0 takes the draw colour Color(255, 255, 255, 128), packed as 0x80FFFFFF.
  EXPECT_EQ(0x80FFFFFFu, first.color);
  EXPECT_EQ(0xFF0000FFu, sent[0].vertices[4].color);
}

TEST(D3DDrawing, ATriangleAcrossTwoPiecesIsCutIntoOneFanPerPiece) {
  Recorded r;
  // 640 x 480: pieces of 512 and 128 columns; max u = 1.25.
  auto image = r.Image(640, 480);
  // Across the column boundary at image x = 512 (u = 0.8).
  const Kit::TriangleVertex triangle[3] = {{0, 0, 448 / 640.0f, 0, 0},
                                           {128, 0, 576 / 640.0f, 0, 0},
                                           {0, 128, 448 / 640.0f, 128 / 480.0f, 0}};
  // Screen x 0..128 maps to image x 448..576, so the column boundary at image x 512 falls at
  // screen x 64, and each piece gets its own clipped fan and its own SetTexture.
  r.scene.renderer->BlitTriangles(triangle, 1, Color::White, DrawMode::Normal, image.get(), 0, 0,
                                  false);
  const std::vector<Primitive> sent = Primitives();
  ASSERT_EQ(2u, sent.size());
  for (const Primitive& p : sent) {
    EXPECT_EQ("TRIANGLEFAN", p.type);
    ASSERT_GE(p.vertices.size(), 3u);
    for (const V& v : p.vertices) {
      // Cut edges lie on the square's sides.
      EXPECT_GE(v.u, 0.0f);
      EXPECT_LE(v.u, 1.0f);
      EXPECT_GE(v.v, 0.0f);
      EXPECT_LE(v.v, 1.0f);
    }
  }
  const std::vector<std::string> textures = testsupport::D3DCallLines({"SetTexture"});
  ASSERT_EQ(2u, textures.size());
  EXPECT_NE(textures[0], textures[1]);
  // The first piece keeps x up to 64 (u 0.875 .. 1 of 512 texels); the
  // second starts there, its u measured in its own 128 texels.
  float firstRight = 0, secondLeft = 1000;
  for (const V& v : sent[0].vertices) firstRight = std::max(firstRight, v.x);
  for (const V& v : sent[1].vertices) secondLeft = std::min(secondLeft, v.x);
  EXPECT_NEAR(64.0f, firstRight, 1e-3);
  EXPECT_NEAR(64.0f, secondLeft, 1e-3);
  for (const V& v : sent[1].vertices)
    if (std::fabs(v.x - 128.0f) < 1e-3) {
      EXPECT_NEAR(0.5f, v.u, 1e-5);
    }
}

TEST(D3DDrawing, ClippingPassesAndInterpolation) {
  Kit::VertexList one, out;
  one.PushBack(D3DTLVERTEX{5, 5, 0, 1, 0, 0, 0, 0});
  // A single vertex has no edge to cut, so nothing comes out.
  Kit::ClipPolygonAtLeast(Kit::COORD_SX, 0, one, out);
  EXPECT_EQ(0, out.size()) << "one vertex is no polygon";

  const D3DTLVERTEX a{0, 0, 0, 1, 0xFF000000, 7, 0, 0};
  const D3DTLVERTEX b{10, 20, 0.5f, 2, 0x00FFFFFF, 9, 1, 2};
  const D3DTLVERTEX mid = Kit::InterpolateVertex(a, b, 0.5f);
  // Each channel is blended separately: alpha 0xFF to 0x00 and each colour 0x00 to 0xFF at 0.5 all
  // give 0x7F, so 127.5 is truncated.
  EXPECT_EQ(0x7F7F7F7Fu, mid.color);
  EXPECT_FLOAT_EQ(5.0f, mid.sx);
  EXPECT_FLOAT_EQ(10.0f, mid.sy);
  EXPECT_FLOAT_EQ(0.5f, mid.tu);
  EXPECT_FLOAT_EQ(1.0f, mid.tv);
  EXPECT_FLOAT_EQ(0.0f, mid.sz) << "depth, rhw and specular from the first";
  EXPECT_FLOAT_EQ(1.0f, mid.rhw);
  EXPECT_EQ(7u, mid.specular);
  D3DTLVERTEX same = b;
  same.color = a.color;
  // Equal colours give that colour back at any fraction.
  EXPECT_EQ(0xFF000000u, Kit::InterpolateVertex(a, same, 0.3f).color);

  EXPECT_FLOAT_EQ(2.0f, Kit::GetVertexCoord(b, Kit::COORD_TV));
  // An index past the known coordinates reads 0.
  EXPECT_FLOAT_EQ(0.0f, Kit::GetVertexCoord(b, 9));

  // A square cut at x < 5: edges walked from (last, first).
  Kit::VertexList square;
  for (const auto& [x, y] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}})
    square.PushBack(D3DTLVERTEX{x, y, 0, 1, 0, 0, 0, 0});
  // Clipping below 5 keeps the left part: the cut points (5, 0) and (5, 10) replace the corners at
  // x 10, leaving four vertices.
  Kit::ClipPolygonBelow(Kit::COORD_SX, 5, square, out);
  ASSERT_EQ(4, out.size());
  const std::pair<float, float> kept[] = {{0, 0}, {5, 0}, {5, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(kept[i].first, out[i].sx) << i;
    EXPECT_FLOAT_EQ(kept[i].second, out[i].sy) << i;
  }
}

TEST(D3DDrawing, AVertexListKeeps100InsideAndGrowsByDoubling) {
  Kit::VertexList list;
  for (int i = 0; i < 100; ++i) list.PushBack(D3DTLVERTEX{float(i), 0, 0, 1, 0, 0, 0, 0});
  // The first 100 vertices stay in the stock array inside the object.
  EXPECT_EQ(list.mStock, list.mVerts);
  // The 101st push returns the new count and moves all vertices to a heap array of twice 100,
  // values kept.
  EXPECT_EQ(101, list.PushBack(D3DTLVERTEX{100, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_NE(list.mStock, list.mVerts);
  EXPECT_EQ(200, list.mCapacity);
  for (int i = 0; i < 101; ++i) ASSERT_FLOAT_EQ(float(i), list[i].sx);
  list.Reserve(50);
  EXPECT_EQ(200, list.mCapacity) << "never shrinks";
}

TEST(D3DDrawing, AFailingDrawIsRecordedAndTheNextPieceStillDrawn) {
  Recorded r;
  auto wide = r.Image(640, 16);
  // Only the first DrawPrimitive fails with the injected error; the 640-wide image still sends
  // both its pieces, and the failure's text stays in gD3DLastError.
  faults::inject("d3d.DrawPrimitive", 1, uint32_t(DDERR_SURFACELOST));
  r.scene.renderer->Blit(wide.get(), 0, 0, Rect(0, 0, 640, 16), Color::White, DrawMode::Normal,
                         false);
  EXPECT_EQ(2u, Primitives().size());
  EXPECT_EQ("DrawPrimitive (Tri) 1: DDERR_SURFACELOST", Kit::gD3DLastError);
}

// --- pixels ---------------------------------------------------------------------------

// A frame of plain images (opaque, or with fully transparent pixels) at
// whole positions, drawn through the renderer, equals the frame drawn by the
// software kernels and the one computed here.
TEST(D3DDrawing, AFrameOfPlainImagesLandsAsTheSoftwareKernelsDrawIt) {
  // Unlike Recorded, this scene keeps rasterising, so its pixels can be read back.
  D3DScene scene({}, 96, 64);
  ASSERT_TRUE(scene.initialised);
  struct Sprite {
    int w, h, x, y;
    std::vector<uint32_t> pixels;
  };
  std::vector<Sprite> sprites;
  uint32_t seed = 12345;
  // A fixed linear congruential sequence, so every run draws the same sprites.
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Width, height, x and y of each sprite; the first covers the whole 96 by 64 frame.
  const int sizes[][4] = {{96, 64, 0, 0}, {17, 9, 5, 7}, {33, 20, 40, 30}, {70, 30, 20, 30}};
  for (const auto& s : sizes) {
    Sprite sp{s[0], s[1], s[2], s[3], {}};
    for (int i = 0; i < s[0] * s[1]; ++i) {
      const uint32_t rgb = next() >> 8;
      // The first sprite is wholly opaque; in later ones, a pixel is fully transparent (0) when
      // the next value is a multiple of 4.
      sp.pixels.push_back((sprites.empty() || next() % 4) ? 0xFF000000 | rgb : 0);
    }
    sprites.push_back(sp);
  }
  std::vector<uint32_t> reference(96 * 64, 0xFF000000);
  Kit::MemoryImage software(&scene.host.app);
  software.SetBits(reference.data(), 96, 64, true);
  std::vector<std::unique_ptr<Kit::DDImage>> images;
  for (const Sprite& sp : sprites) {
    auto image = std::make_unique<Kit::DDImage>(&scene.display());
    image->SetBits(sp.pixels.data(), sp.w, sp.h, true);
    image->mTextureFlags = 8;
    scene.screen->Blit(image.get(), sp.x, sp.y, Rect(0, 0, sp.w, sp.h), Color::White,
                       DrawMode::Normal);
    software.Blit(image.get(), sp.x, sp.y, Rect(0, 0, sp.w, sp.h), Color::White, DrawMode::Normal);
    for (int y = 0; y < sp.h; ++y)
      for (int x = 0; x < sp.w; ++x) {
        const uint32_t p = sp.pixels[size_t(y * sp.w + x)];
        const int dx = sp.x + x, dy = sp.y + y;
        // Only pixels with non-zero alpha overwrite the reference, clipped to the frame.
        if (p >> 24 && dx < 96 && dy < 64) reference[size_t(dy * 96 + dx)] = p;
      }
    images.push_back(std::move(image));
  }
  // Flush sends any batched drawing before the pixels are read.
  scene.renderer->Flush();
  const std::vector<uint32_t> drawn = scene.Pixels();
  const uint32_t* kernels = software.GetBits();
  ASSERT_EQ(reference.size(), drawn.size());
  int differ3D = 0, differKernels = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    // The renderer's pixels are compared without alpha; the kernels' pixels in full.
    differ3D += (drawn[i] & 0xFFFFFF) != (reference[i] & 0xFFFFFF);
    differKernels += kernels[i] != reference[i];
  }
  EXPECT_EQ(0, differ3D);
  EXPECT_EQ(0, differKernels);
}

// The surface image over the draw surface hands every slot to the renderer;
// an opaque surface source drawn plainly goes through the blitter instead.
TEST(D3DDrawing, TheScreenImageDrawsThroughTheRendererWhile3DIsOn) {
  // Each drawing kind goes through the screen image; the pixel checks after the flush show where
  // each one landed.
  D3DScene scene({}, 64, 32);
  ASSERT_TRUE(scene.initialised);
  Kit::DDImage& screen = *scene.screen;
  const uint32_t green[] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
  Kit::DDImage sprite(&scene.display());
  sprite.SetBits(green, 2, 2, true);
  Kit::MemoryImage glass(&scene.host.app);
  const uint32_t half[] = {0x80FF0000};
  glass.SetBits(half, 1, 1, true);

  screen.FillRect(Rect(1, 1, 3, 2), Color(0, 0, 255, 255), DrawMode::Normal);
  screen.DrawLine(10, 10, 20, 10, Color::White, DrawMode::Normal);
  const Kit::Point triangle[] = {{30, 0}, {40, 0}, {30, 10}};
  EXPECT_TRUE(screen.TryFillPolygon(triangle, 3, Rect(0, 0, 64, 32), Color(255, 0, 0, 255),
                                    DrawMode::Normal, 0, 0, false));
  screen.Blit(&glass, 50, 20, Rect(0, 0, 1, 1), Color::White, DrawMode::Normal);
  Kit::Matrix3 identity;
  screen.BlitMatrix(&sprite, 55, 25, identity, Rect(0, 0, 64, 32), Color::White, DrawMode::Normal,
                    Rect(0, 0, 2, 2), false);
  const Kit::TriangleVertex tri[3] = {{0, 20, 0, 0, 0}, {4, 20, 1, 0, 0}, {0, 24, 0, 1, 0}};
  screen.BlitTriangles(&sprite, tri, 1, Rect(0, 0, 64, 32), Color::White, DrawMode::Normal, 0, 0,
                       false);
  screen.BlitMirrored(&sprite, 60, 0, Rect(0, 0, 2, 2), Color::White, DrawMode::Normal);
  screen.BlitRotated(&sprite, 44, 10, Rect(0, 0, 2, 2), Rect(0, 0, 64, 32), Color::White,
                     DrawMode::Normal, 0.0, 1.0f, 1.0f);
  screen.BlitStretched(&sprite, Rect(40, 26, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 64, 32),
                       Color::White, DrawMode::Normal, true);
  screen.BlitStretchedMirrored(&sprite, Rect(46, 26, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 64, 32),
                               Color::White, DrawMode::Normal, true);

  ASSERT_TRUE(sprite.CreateSurface());
  headless::record_ddraw_calls(true);
  headless::clear_ddraw_calls();
  // With a surface created, a plain opaque blit is done by the blitter: exactly one Blt is
  // recorded.
  screen.Blit(&sprite, 20, 20, Rect(0, 0, 2, 2), Color::White, DrawMode::Normal);
  int blts = 0;
  for (const auto& call : headless::ddraw_calls()) blts += call.method == "Blt";
  headless::record_ddraw_calls(false);
  EXPECT_EQ(1, blts) << "an opaque surface source goes through the blitter";
  scene.renderer->Flush();

  const std::vector<uint32_t> px = scene.Pixels();
  // RGB at (x, y) of the 64-wide frame, with alpha masked off.
  const auto at = [&px](int x, int y) { return px.at(size_t(y * 64 + x)) & 0xFFFFFF; };
  EXPECT_EQ(0x0000FFu, at(1, 1));
  // The fill of (1, 1, 3, 2) covers x 1..3 and y 1..2, but not x 4.
  EXPECT_EQ(0x0000FFu, at(3, 2));
  EXPECT_EQ(0u, at(4, 1));
  EXPECT_EQ(0xFFFFFFu, at(10, 10));
  EXPECT_EQ(0xFFFFFFu, at(20, 10)) << "the tail lights the end point";
  EXPECT_EQ(0xFF0000u, at(31, 1));
  const uint32_t blended = at(50, 20);
  EXPECT_NEAR(0x80, int(blended >> 16), 1) << "half red over black";
  // The identity-matrix blit is centred on (55, 25), so the 2 by 2 sprite covers 54..55 and
  // 24..25.
  EXPECT_EQ(0x00FF00u, at(54, 24)) << "centred on (55, 25)";
  EXPECT_EQ(0x00FF00u, at(55, 25));
  // The textured triangle with corners (0, 20), (4, 20) and (0, 24) covers (1, 21).
  EXPECT_EQ(0x00FF00u, at(1, 21));
  EXPECT_EQ(0x00FF00u, at(60, 0));
  EXPECT_EQ(0x00FF00u, at(44, 10)) << "rotated";
  EXPECT_EQ(0x00FF00u, at(45, 11));
  EXPECT_EQ(0u, at(46, 10));
  // Stretched to 4 by 4 at (40, 26): x 40..43 is filled and 44 is left untouched.
  EXPECT_EQ(0x00FF00u, at(40, 26)) << "stretched";
  EXPECT_EQ(0x00FF00u, at(43, 29));
  EXPECT_EQ(0u, at(44, 29));
  EXPECT_EQ(0x00FF00u, at(46, 26)) << "stretched and mirrored";
  EXPECT_EQ(0x00FF00u, at(49, 29));
  EXPECT_EQ(0x00FF00u, at(21, 21));
}

// While 3D is on, every other surface image draws on its bits; one whose
// bits were released reads them back from its texture.
TEST(D3DDrawing, OtherImagesDrawOnTheirBitsAndReadBackFromTheirTextures) {
  D3DScene scene({}, 32, 32);
  ASSERT_TRUE(scene.initialised);
  const uint32_t pixels[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  Kit::DDImage image(&scene.display());
  image.SetBits(pixels, 2, 2, true);
  image.mTextureFlags = 8;
  // The fill lands in mBits, and no surface is created for it.
  image.FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0, 255), DrawMode::Normal);
  EXPECT_EQ(nullptr, image.mSurface);
  ASSERT_NE(nullptr, image.mBits);
  EXPECT_EQ(0xFFFF0000u, image.mBits[0]);

  image.ReleaseBits();
  // Drawing the released image onto the screen uses its texture; GetBits then reads the pixels
  // back from it, fill included.
  scene.screen->Blit(&image, 0, 0, Rect(0, 0, 2, 2), Color::White, DrawMode::Normal);
  EXPECT_EQ(nullptr, image.mBits) << "the texture holds the image";
  const uint32_t* back = image.GetBits();
  EXPECT_EQ(0xFFFF0000u, back[0]);
  EXPECT_EQ(0xFFA0B0C0u, back[3]);
}

} // namespace

// A transform drawn at a float position on the renderer's surface keeps its
// fraction: the renderer takes it as a matrix; elsewhere it is truncated.
TEST(D3DDrawing, AFloatTransformOnTheRenderersSurfaceGoesThroughTheMatrix) {
  Recorded recorded;
  auto image = recorded.Image(8, 8);
  Kit::Transform scaled;
  scaled.Scale(2.0f, 2.0f);
  Kit::Graphics g(recorded.scene.screen.get());
  // The x of every vertex recorded since the last clear.
  const auto xs = [] {
    std::vector<float> out;
    for (const auto& p : Primitives())
      for (const auto& v : p.vertices) out.push_back(v.x);
    return out;
  };
  const auto hasQuarter = [](const std::vector<float>& values) {
    for (float x : values)
      if (std::fabs(x - std::floor(x) - 0.75f) < 1e-3f) return true;
    return false;
  };

  // With the final argument true, the scaled transform goes through the matrix, so the left edge
  // 12.25 (20.25 less 8) keeps its quarter and ends in .75 after the half-pixel shift.
  g.DrawImageTransformAtFloat(image.get(), scaled, Rect(0, 0, 8, 8), 20.25f, 10.0f, true);
  const std::vector<float> matrixXs = xs();
  ASSERT_FALSE(matrixXs.empty());
  EXPECT_TRUE(hasQuarter(matrixXs)) << "12.25 less the half-pixel shift";

  headless::clear_d3d_calls();
  // With false, the stretch truncates the float position, so no x ends in .75.
  g.DrawImageTransformAtFloat(image.get(), scaled, Rect(0, 0, 8, 8), 20.25f, 10.0f, false);
  const std::vector<float> stretchXs = xs();
  ASSERT_FALSE(stretchXs.empty());
  EXPECT_FALSE(hasQuarter(stretchXs)) << "the stretch starts on a whole pixel";
}
