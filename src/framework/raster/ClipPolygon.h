#pragma once

#include "framework/raster/TriangleVertex.h"

namespace Kit {

// Room of a vertex list of the clipper (entries, the null terminator included).
constexpr int kClipListSize = 64;

// The vertices the clipper makes. Reset by every ClipPolygonToRect, so what it
// returns lives until the next call: the clipper is not re-entrant.
struct ClipVertexPool {
  static constexpr int kSize = 64;
  TriangleVertex vertices[kSize];
  int used = 0;
};

extern ClipVertexPool gClipVertexPool;

// Clips one triangle against inclusive bounds (a vertex on a bound is inside),
// one bound at a time: min x, max x, min y, max y. out (kClipListSize entries)
// receives the polygon in the triangle's winding, then a null. Returns 0 when
// nothing is inside, else the vertex count (at least 3). Surviving vertices are
// the caller's own; new ones come from gClipVertexPool.
int ClipPolygonToRect(const TriangleVertex* const triangle[3], const TriangleVertex** out,
                      float minX, float maxX, float minY, float maxY);

// One edge pass each, from a null-terminated list into out; returns the count.
int ClipPolygonMinX(const TriangleVertex** out, const TriangleVertex* const* in, float bound);
int ClipPolygonMaxX(const TriangleVertex** out, const TriangleVertex* const* in, float bound);
int ClipPolygonMinY(const TriangleVertex** out, const TriangleVertex* const* in, float bound);
int ClipPolygonMaxY(const TriangleVertex** out, const TriangleVertex* const* in, float bound);

// The vertex where the edge from outside vertex p to inside vertex q meets the
// bound. Always interpolated from the outside vertex, so an edge crossed in
// either direction gives the bit-identical vertex and neighbouring triangles
// keep their shared edges.
TriangleVertex* InterpolateVertexAtX(const TriangleVertex& outside, const TriangleVertex& inside,
                                     float x);
TriangleVertex* InterpolateVertexAtY(const TriangleVertex& outside, const TriangleVertex& inside,
                                     float y);

} // namespace Kit
