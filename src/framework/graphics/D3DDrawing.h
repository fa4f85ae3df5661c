#pragma once

#include "framework/graphics/Rect.h"
#include "platform/d3d.h"

namespace Kit {

// A growing list of device vertices; the first 100 live inside the object.
class VertexList {
public:
  VertexList() = default;
  ~VertexList();
  VertexList(const VertexList&) = delete;
  VertexList& operator=(const VertexList&) = delete;

  // The new count.
  int PushBack(const platform::d3d::D3DTLVERTEX& vertex);
  void Reserve(int n);
  void Clear() { mSize = 0; }
  int size() const { return mSize; }
  platform::d3d::D3DTLVERTEX& operator[](int i) { return mVerts[i]; }
  const platform::d3d::D3DTLVERTEX& operator[](int i) const { return mVerts[i]; }

  platform::d3d::D3DTLVERTEX mStock[100];
  platform::d3d::D3DTLVERTEX* mVerts = mStock; // mStock or a heap block
  int mSize = 0;
  int mCapacity = 100;
};

// Coordinates a clipping pass can work on.
enum VertexCoord { COORD_SX = 0, COORD_SY = 1, COORD_SZ = 2, COORD_TU = 3, COORD_TV = 4 };

// 0 for an unknown coordinate.
float GetVertexCoord(const platform::d3d::D3DTLVERTEX& vertex, int coordinate);
// Position and texture coordinates at t from a to b; colour channels too,
// truncated, unless both colours are equal.
platform::d3d::D3DTLVERTEX InterpolateVertex(const platform::d3d::D3DTLVERTEX& a,
                                             const platform::d3d::D3DTLVERTEX& b, float t);
// One pass of polygon clipping into out (emptied first): keeps the side
// where the coordinate is at least the bound, or below it.
void ClipPolygonAtLeast(int coordinate, float bound, const VertexList& in, VertexList& out);
void ClipPolygonBelow(int coordinate, float bound, const VertexList& in, VertexList& out);
// Keeps the part of the polygon whose texture coordinates lie in [0, 1).
void ClipPolygonToUnitSquare(VertexList& list);
// Clips the polygon to the rectangle (left <= x < right, top <= y < bottom)
// and draws what is left as a fan with the texture already set.
void DrawPolygonClipped(VertexList& polygon, const Rect& clipRect,
                        platform::d3d::Direct3DDevice7* device);

} // namespace Kit
