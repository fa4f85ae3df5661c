/*
 * Checks Kit::ClipPolygonToRect against the square 0..10 on both axes, and
 * Kit::InterpolateVertexAtX on its own. Clip hands the clipper pointers to a triangle's three
 * vertices and gathers its null-terminated output list. IsPoolVertex then tells vertices the
 * clipper made, which live in the global gClipVertexPool, from the caller's own. The tests share
 * that pool: two set its used count to zero by hand, and one expects it to be zero after clipping
 * a triangle that lies inside.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/raster/ClipPolygon.h"

namespace {

using Kit::TriangleVertex;

constexpr float kMin = 0.0f;
constexpr float kMax = 10.0f;

struct Clipped {
  int count = 0;
  std::vector<const TriangleVertex*> vertices;
};

Clipped Clip(const TriangleVertex (&triangle)[3]) {
  const TriangleVertex* input[3] = {&triangle[0], &triangle[1], &triangle[2]};
  // Sized by the clipper's own constant, since the list is read one past the last vertex for its
  // terminating null.
  const TriangleVertex* out[Kit::kClipListSize];
  Clipped result;
  result.count = Kit::ClipPolygonToRect(input, out, kMin, kMax, kMin, kMax);
  for (int i = 0; i < result.count; ++i) result.vertices.push_back(out[i]);
  EXPECT_EQ(nullptr, out[result.count]);
  return result;
}

// A pointer within the pool's array counts as a vertex the clipper made rather than one of the
// triangle's.
bool IsPoolVertex(const TriangleVertex* v) {
  return v >= Kit::gClipVertexPool.vertices &&
         v < Kit::gClipVertexPool.vertices + Kit::ClipVertexPool::kSize;
}

TEST(ClipPolygon, CountsAndWhereVerticesComeFrom) {
  struct Case {
    const char* name;
    TriangleVertex triangle[3];
    int count;
    int poolVertices;
  };
  // The pool counts follow the cuts: one vertex inside keeps it and adds two; a triangle around
  // the square comes back as its four new corners; a triangle cut by all four bounds gives 3 + 4 =
  // 7 vertices, every one of them new.
  const Case cases[] = {
      {"inside", {{1, 1}, {9, 2}, {4, 8}}, 3, 0},
      {"vertices on the bounds", {{0, 0}, {10, 5}, {3, 10}}, 3, 0},
      {"left of min x", {{-5, 1}, {-1, 2}, {-0.01f, 9}}, 0, 0},
      {"right of max x", {{10.5f, 1}, {20, 2}, {11, 9}}, 0, 0},
      {"above min y", {{1, -5}, {9, -0.5f}, {4, -2}}, 0, 0},
      {"below max y", {{1, 15}, {9, 10.5f}, {4, 12}}, 0, 0},
      {"one vertex inside, two outside one bound", {{5, 5}, {15, 4}, {14, 7}}, 3, 2},
      {"containing the rectangle", {{-5, -5}, {40, -5}, {-5, 40}}, 4, 4},
      {"cut by all four bounds", {{5, -6}, {16, 8}, {-6, 12}}, 7, 7},
  };
  for (const Case& c : cases) {
    const Clipped clipped = Clip(c.triangle);
    ASSERT_EQ(c.count, clipped.count) << c.name;
    int pool = 0;
    for (const TriangleVertex* v : clipped.vertices) {
      pool += IsPoolVertex(v);
      EXPECT_GE(v->x, kMin) << c.name;
      EXPECT_LE(v->x, kMax) << c.name;
      EXPECT_GE(v->y, kMin) << c.name;
      EXPECT_LE(v->y, kMax) << c.name;
    }
    EXPECT_EQ(c.poolVertices, pool) << c.name;
  }
}

TEST(ClipPolygon, InsideTriangleComesBackAsItsOwnVertices) {
  const TriangleVertex triangle[3] = {{1, 1}, {9, 2}, {4, 8}};
  const Clipped clipped = Clip(triangle);
  EXPECT_EQ((std::vector<const TriangleVertex*>{&triangle[0], &triangle[1], &triangle[2]}),
            clipped.vertices);
  EXPECT_EQ(0, Kit::gClipVertexPool.used);
}

TEST(ClipPolygon, RectangleCornersComeInTheTrianglesWinding) {
  const TriangleVertex clockwise[3] = {{-5, -5}, {40, -5}, {-5, 40}};
  const TriangleVertex counter[3] = {{-5, -5}, {-5, 40}, {40, -5}};
  for (const auto* triangle : {&clockwise, &counter}) {
    const Clipped clipped = Clip(*triangle);
    ASSERT_EQ(4, clipped.count);
    // For a 10 x 10 square the sum is twice the area, so plus or minus 200 exactly, as the corners
    // are exact 0 and 10.
    double area = 0.0; // shoelace: its sign is the winding
    for (int i = 0; i < 4; ++i) {
      const TriangleVertex* a = clipped.vertices[i];
      const TriangleVertex* b = clipped.vertices[(i + 1) % 4];
      area += double(a->x) * b->y - double(b->x) * a->y;
      EXPECT_TRUE((a->x == kMin || a->x == kMax) && (a->y == kMin || a->y == kMax));
    }
    EXPECT_EQ(triangle == &clockwise ? 200.0 : -200.0, area);
  }
}

// The on-bound vertex is kept as it is, and cutting the edge toward (20, 5) adds a pool vertex at
// the same point right after it.
TEST(ClipPolygon, VertexOnABoundYieldsCoincidingVertexTowardAnOutsideNeighbour) {
  // (10, 5) lies on max x; its neighbour (20, 5) is outside.
  const TriangleVertex triangle[3] = {{2, 2}, {10, 5}, {20, 5}};
  const Clipped clipped = Clip(triangle);
  ASSERT_EQ(4, clipped.count);
  EXPECT_EQ(&triangle[1], clipped.vertices[1]);
  EXPECT_EQ(10.0f, clipped.vertices[2]->x);
  EXPECT_EQ(5.0f, clipped.vertices[2]->y);
}

TEST(ClipPolygon, NewVerticesCarryInterpolatedAttributes) {
  // The edge from (-10, 4) to (10, 4) crosses min x halfway.
  const TriangleVertex outside{-10, 4, 0.0f, 1.0f, 0x00FF8010};
  const TriangleVertex inside{10, 4, 1.0f, 0.0f, 0xFF00FF20};
  Kit::gClipVertexPool.used = 0;
  const TriangleVertex* v = Kit::InterpolateVertexAtX(outside, inside, 0.0f);
  EXPECT_EQ(0.0f, v->x);
  EXPECT_EQ(4.0f, v->y);
  EXPECT_EQ(0.5f, v->u);
  EXPECT_EQ(0.5f, v->v);
  // At t = 0.5 the alpha 0 to 255 gives 127.5, cut to 0x7F; green 0x80 to 0xFF gives 191 (0xBF);
  // blue 16 to 32 gives 24 (0x18).
  EXPECT_EQ(0x7F7FBF18u, v->color); // halfway between 0 and 255 truncates to 127
  EXPECT_EQ(1, Kit::gClipVertexPool.used);
}

TEST(ClipPolygon, SharedEdgeIsCutIdenticallyFromBothSides) {
  const TriangleVertex p{-3.3f, 1.7f, 0.1f, 0.9f, 0x11223344},
      q{7.9f, 6.1f, 0.8f, 0.2f, 0xFFEEDDCC};
  const TriangleVertex* pq = Kit::InterpolateVertexAtX(p, q, 0.0f);
  // Copied, because resetting the pool below lets clipping reuse its slot.
  const TriangleVertex first = *pq;
  Kit::gClipVertexPool.used = 0;
  const TriangleVertex left[3] = {p, q, {-1, 9}};
  // The same edge in the opposite direction; the cut at x = 0 must match bit for bit, so
  // neighbouring triangles leave no gap or overlap.
  const TriangleVertex right[3] = {q, p, {4, -2}};
  for (const auto* triangle : {&left, &right}) {
    const Clipped clipped = Clip(*triangle);
    bool found = false;
    for (const TriangleVertex* v : clipped.vertices)
      found |= v->x == first.x && v->y == first.y && v->u == first.u && v->v == first.v &&
               v->color == first.color;
    EXPECT_TRUE(found);
  }
}

} // namespace
