/*
 * Clips a triangle to an axis-aligned rectangle in four passes, one per side of the rectangle.
 * Each pass takes a null-terminated list of vertex pointers and writes a new one. Vertices that
 * lie inside pass through as the caller's own pointers. Crossing points are built in the global
 * gClipVertexPool, which ClipPolygonToRect resets on each call, so its output is only usable until
 * the next clip. A new vertex gets its position, texture coordinates and each colour byte
 * interpolated along the crossed edge.
 */
#include "framework/raster/ClipPolygon.h"

#include <cstdint>

namespace Kit {

ClipVertexPool gClipVertexPool;

namespace {

// Truncated toward zero; a NaN (only from NaN input) gives 0.
uint32_t ChannelAt(uint32_t outside, uint32_t inside, double t) {
  // For example, outside 0, inside 255 and t = 0.5 give 127.5, which becomes 127.
  const double value = outside + (static_cast<double>(inside) - outside) * t;
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint32_t>(value);
}

float Lerp(float outside, float inside, double t) {
  // Computed in double and rounded to float once.
  return static_cast<float>(outside + (static_cast<double>(inside) - outside) * t);
}

// A pass makes at most one vertex per input edge. Lists grow to at most
// 6, 12, 24 and 48 vertices over the four passes and the pool gives out at most
// 45 vertices per call, within 64 whatever the input. Only passes called on
// their own, without ClipPolygonToRect's reset, could run past the end; they
// start over at the first record instead.
TriangleVertex* Interpolate(const TriangleVertex& p, const TriangleVertex& q, double t) {
  if (gClipVertexPool.used >= ClipVertexPool::kSize) gClipVertexPool.used = 0;
  TriangleVertex& r = gClipVertexPool.vertices[gClipVertexPool.used++];
  r.x = Lerp(p.x, q.x, t);
  r.y = Lerp(p.y, q.y, t);
  r.u = Lerp(p.u, q.u, t);
  r.v = Lerp(p.v, q.v, t);
  uint32_t color = 0;
  // Each of the four colour bytes, alpha first, is interpolated on its own and put back at its
  // shift.
  for (int shift = 24; shift >= 0; shift -= 8)
    color |= ChannelAt((p.color >> shift) & 0xFF, (q.color >> shift) & 0xFF, t) << shift;
  r.color = color;
  return &r;
}

template <class Outside, class Cross>
int ClipPass(const TriangleVertex** out, const TriangleVertex* const* in, Outside isOutside,
             Cross cross) {
  int n = 0;
  while (in[n] != nullptr) ++n;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const TriangleVertex* current = in[i];
    // The last vertex wraps around to the first, which closes the polygon.
    const TriangleVertex* next = in[i + 1 < n ? i + 1 : 0];
    const bool currentOut = isOutside(*current);
    const bool nextOut = isOutside(*next);
    // There are four cases per edge. Both inside keeps the current vertex. Inside to outside keeps
    // it and adds the crossing. Outside to inside adds only the crossing. Both outside adds
    // nothing.
    if (!currentOut) {
      out[count++] = current;
      // The crossing is always built with the outside vertex first, which is the order the
      // interpolators expect.
      if (nextOut) out[count++] = cross(*next, *current);
    } else if (!nextOut) {
      out[count++] = cross(*current, *next);
    }
  }
  // The null terminator lets the next pass count its input. An empty input gives an empty output.
  out[count] = nullptr;
  return count;
}

} // namespace

TriangleVertex* InterpolateVertexAtX(const TriangleVertex& outside, const TriangleVertex& inside,
                                     float x) {
  // t runs from 0 at the outside vertex to 1 at the inside one. For example, outside x -2, inside
  // x 6 and bound 0 give t = 0.25.
  const double t =
      (static_cast<double>(x) - outside.x) / (static_cast<double>(inside.x) - outside.x);
  return Interpolate(outside, inside, t);
}

TriangleVertex* InterpolateVertexAtY(const TriangleVertex& outside, const TriangleVertex& inside,
                                     float y) {
  const double t =
      (static_cast<double>(y) - outside.y) / (static_cast<double>(inside.y) - outside.y);
  return Interpolate(outside, inside, t);
}

// A NaN coordinate compares false, so such a vertex counts as inside.
int ClipPolygonMinX(const TriangleVertex** out, const TriangleVertex* const* in, float bound) {
  return ClipPass(
      out, in, [bound](const TriangleVertex& v) { return v.x < bound; },
      [bound](const TriangleVertex& p, const TriangleVertex& q) {
        return InterpolateVertexAtX(p, q, bound);
      });
}

int ClipPolygonMaxX(const TriangleVertex** out, const TriangleVertex* const* in, float bound) {
  return ClipPass(
      out, in, [bound](const TriangleVertex& v) { return v.x > bound; },
      [bound](const TriangleVertex& p, const TriangleVertex& q) {
        return InterpolateVertexAtX(p, q, bound);
      });
}

int ClipPolygonMinY(const TriangleVertex** out, const TriangleVertex* const* in, float bound) {
  return ClipPass(
      out, in, [bound](const TriangleVertex& v) { return v.y < bound; },
      [bound](const TriangleVertex& p, const TriangleVertex& q) {
        return InterpolateVertexAtY(p, q, bound);
      });
}

int ClipPolygonMaxY(const TriangleVertex** out, const TriangleVertex* const* in, float bound) {
  return ClipPass(
      out, in, [bound](const TriangleVertex& v) { return v.y > bound; },
      [bound](const TriangleVertex& p, const TriangleVertex& q) {
        return InterpolateVertexAtY(p, q, bound);
      });
}

int ClipPolygonToRect(const TriangleVertex* const triangle[3], const TriangleVertex** out,
                      float minX, float maxX, float minY, float maxY) {
  // Resetting here lets each triangle reuse every pool record, so pointers from the previous call
  // become stale.
  gClipVertexPool.used = 0;
  // The triangle is copied into the null-terminated list form that every pass expects.
  const TriangleVertex* input[4] = {triangle[0], triangle[1], triangle[2], nullptr};
  const TriangleVertex* scratch[kClipListSize];
  // The passes alternate between scratch and out, so the last pass writes into out. A pass that
  // leaves fewer than three vertices skips the later passes. The final pass's count is returned as
  // it is, even when it is below three.
  if (ClipPolygonMinX(scratch, input, minX) >= 3 && ClipPolygonMaxX(out, scratch, maxX) >= 3 &&
      ClipPolygonMinY(scratch, out, minY) >= 3)
    return ClipPolygonMaxY(out, scratch, maxY);
  // A triangle that is clipped away entirely gives an empty, null-terminated list and a count of
  // 0.
  out[0] = nullptr;
  return 0;
}

} // namespace Kit
