// The renderer's drawing: pre-transformed vertices in screen pixels, images
// drawn piece by piece over their textures.
#include "framework/graphics/D3DDrawing.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"

namespace Kit {

using namespace platform;
using namespace platform::d3d;

namespace {

// Builds a pre-transformed vertex with depth 0, reciprocal w 1 and no specular colour; untextured
// callers leave u and v at 0.
D3DTLVERTEX Vertex(float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f) {
  return D3DTLVERTEX{x, y, 0.0f, 1.0f, color, 0, u, v};
}

// ToInt packs alpha, red, green and blue from the top byte down, the layout device vertex colours
// use.
uint32_t Packed(const Color& color) { return color.ToInt(); }

bool Inside(const D3DTLVERTEX& v, const Rect& clip) {
  // Half-open test: with mX 0 and mWidth 10, x 9.9 is inside and x 10 is not.
  const float left = static_cast<float>(clip.mX), top = static_cast<float>(clip.mY);
  return v.sx >= left && v.sx < left + static_cast<float>(clip.mWidth) && v.sy >= top &&
         v.sy < top + static_cast<float>(clip.mHeight);
}

// Sutherland-Hodgman, walking the edges from (last, first) on.
template <typename InsideFn>
void ClipPass(int coordinate, float bound, const VertexList& in, VertexList& out, InsideFn inside) {
  out.Clear();
  const int n = in.size();
  // Fewer than two input vertices leave out empty.
  if (n < 2) return;
  int prev = n - 1;
  for (int cur = 0; cur < n; prev = cur, ++cur) {
    const float p = GetVertexCoord(in[prev], coordinate);
    const float c = GetVertexCoord(in[cur], coordinate);
    // Each edge runs from prev to cur. Both inside keeps cur; a crossing adds the meeting point
    // and, when entering, cur too. With p -2, c 6 and bound 0, t is 0.25. The division never sees
    // c equal to p, because the two would then lie on the same side.
    const bool prevIn = inside(p), curIn = inside(c);
    if (prevIn && curIn) {
      out.PushBack(in[cur]);
    } else if (prevIn != curIn) {
      out.PushBack(InterpolateVertex(in[prev], in[cur], (bound - p) / (c - p)));
      if (curIn) out.PushBack(in[cur]);
    }
  }
}

// Whole pieces only: the texture coordinates of a triangle may be anything.
int FloorClamped(float v, int most) {
  // Zero, negative and NaN values give 0; values at or past most give most. With most 3, 1.3
  // floors to 1 and ceils to 2.
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(most) ? most : static_cast<int>(std::floor(v));
}

int CeilClamped(float v, int most) {
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(most) ? most : static_cast<int>(std::ceil(v));
}

} // namespace

// --- vertex lists and clipping ----------------------------------------------------

VertexList::~VertexList() {
  // Only a heap block is freed; mStock is part of the object. Copying is deleted because a copy
  // would point into the other object's mStock.
  if (mVerts != mStock) delete[] mVerts;
}

int VertexList::PushBack(const D3DTLVERTEX& vertex) {
  // A full list doubles, so the 101st vertex moves everything into a 200-slot heap block.
  if (mSize == mCapacity) Reserve(mCapacity * 2);
  mVerts[mSize++] = vertex;
  return mSize;
}

void VertexList::Reserve(int n) {
  // Never shrinks; only the mSize entries in use are copied.
  if (mCapacity >= n) return;
  auto* block = new D3DTLVERTEX[static_cast<size_t>(n)];
  std::copy(mVerts, mVerts + mSize, block);
  if (mVerts != mStock) delete[] mVerts;
  mVerts = block;
  mCapacity = n;
}

float GetVertexCoord(const D3DTLVERTEX& vertex, int coordinate) {
  switch (coordinate) {
    case COORD_SX:
      return vertex.sx;
    case COORD_SY:
      return vertex.sy;
    case COORD_SZ:
      return vertex.sz;
    case COORD_TU:
      return vertex.tu;
    case COORD_TV:
      return vertex.tv;
    default:
      return 0.0f;
  }
}

D3DTLVERTEX InterpolateVertex(const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t) {
  // Starting from a keeps a's depth, reciprocal w and specular colour.
  D3DTLVERTEX v = a;
  v.sx = a.sx + (b.sx - a.sx) * t;
  v.sy = a.sy + (b.sy - a.sy) * t;
  v.tu = a.tu + (b.tu - a.tu) * t;
  v.tv = a.tv + (b.tv - a.tv) * t;
  if (a.color != b.color) {
    uint32_t color = 0;
    // Each byte is blended on its own: 0x00 to 0xFF at t 0.5 gives 127.
    for (int shift = 0; shift < 32; shift += 8) {
      const int from = static_cast<int>((a.color >> shift) & 0xFF);
      const int to = static_cast<int>((b.color >> shift) & 0xFF);
      const int channel =
          static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * t);
      color |= static_cast<uint32_t>(channel & 0xFF) << shift;
    }
    v.color = color;
  }
  return v;
}

void ClipPolygonAtLeast(int coordinate, float bound, const VertexList& in, VertexList& out) {
  // At least keeps the bound itself and below drops it, so the two passes make half-open ranges.
  ClipPass(coordinate, bound, in, out, [bound](float v) { return v >= bound; });
}

void ClipPolygonBelow(int coordinate, float bound, const VertexList& in, VertexList& out) {
  ClipPass(coordinate, bound, in, out, [bound](float v) { return v < bound; });
}

void ClipPolygonToUnitSquare(VertexList& list) {
  // Passes alternate between list and other, so after the fourth pass the result is back in list.
  VertexList other;
  ClipPolygonAtLeast(COORD_TU, 0.0f, list, other);
  ClipPolygonAtLeast(COORD_TV, 0.0f, other, list);
  ClipPolygonBelow(COORD_TU, 1.0f, list, other);
  ClipPolygonBelow(COORD_TV, 1.0f, other, list);
}

void DrawPolygonClipped(VertexList& polygon, const Rect& clipRect, Direct3DDevice7* device) {
  VertexList other;
  const float left = static_cast<float>(clipRect.mX), top = static_cast<float>(clipRect.mY);
  // Same alternation: after four passes the result is back in polygon, and fewer than 3 vertices
  // means it was clipped away and nothing is drawn.
  ClipPolygonAtLeast(COORD_SX, left, polygon, other);
  ClipPolygonAtLeast(COORD_SY, top, other, polygon);
  ClipPolygonBelow(COORD_SX, left + static_cast<float>(clipRect.mWidth), polygon, other);
  ClipPolygonBelow(COORD_SY, top + static_cast<float>(clipRect.mHeight), other, polygon);
  if (polygon.size() >= 3)
    D3DInterface::CheckResult(
        device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.mVerts,
                              static_cast<DWORD>(polygon.size()), 0),
        "DrawPrimitive (Tri) 2");
}

// --- the pieces of one image ---------------------------------------------------------

void TextureData::Blit(Direct3DDevice7* device, float x, float y, const Rect& srcRect,
                       uint32_t color) {
  // Nothing is drawn for an empty source rectangle or one Covers rejects.
  if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0 || !Covers(srcRect)) return;
  const int32_t right = srcRect.mX + srcRect.mWidth, bottom = srcRect.mY + srcRect.mHeight;
  float screenY = y;
  for (int32_t py = srcRect.mY; py < bottom;) {
    float screenX = x;
    // The half-pixel shift puts texel centres on pixel centres.
    const float fy = screenY - 0.5f;
    int32_t rowHeight = 0;
    for (int32_t px = srcRect.mX; px < right;) {
      int32_t w = right - px, h = bottom - py;
      float u1, v1, u2, v2;
      // w and h start as the rest of the source and come back as the part covered by the piece
      // holding (px, py); a non-positive size ends the whole blit.
      ddraw::DirectDrawSurface7* texture = GetTexture(px, py, w, h, u1, v1, u2, v2);
      if (w <= 0 || h <= 0) return;
      const float fx = screenX - 0.5f;
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      // Top-left, bottom-left, top-right, bottom-right is the order a four-vertex strip needs to
      // form the quad's two triangles.
      D3DTLVERTEX strip[4] = {Vertex(fx, fy, color, u1, v1), Vertex(fx, fy + fh, color, u1, v2),
                              Vertex(fx + fw, fy, color, u2, v1),
                              Vertex(fx + fw, fy + fh, color, u2, v2)};
      D3DInterface::CheckResult(device->SetTexture(0, texture), "SetTexture gTexture");
      D3DInterface::CheckResult(
          device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0),
          "DrawPrimitive (Tri) 1");
      screenX += fw;
      px += w;
      // The next row starts lower by the height of this row's last piece.
      rowHeight = h;
    }
    screenY += static_cast<float>(rowHeight);
    py += rowHeight;
  }
}

void TextureData::BlitMatrix(Direct3DDevice7* device, const Matrix3& matrix, const Rect& srcRect,
                             uint32_t color, const Rect* clipRect, float x, float y, bool centred) {
  if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0 || !Covers(srcRect)) return;
  // Halves in floating point: an odd size keeps its half pixel.
  const float startX = centred ? 0.5f - static_cast<float>(srcRect.mWidth) / 2.0f : 0.0f;
  const float startY = centred ? 0.5f - static_cast<float>(srcRect.mHeight) / 2.0f : 0.0f;
  // Offsets are added after the transform, so the half-pixel shift is not scaled or rotated.
  // Centred, a width of 5 starts at -2.0, and with an identity matrix and x 0 the quad spans -2.5
  // to 2.5.
  const float offsetX = x - 0.5f, offsetY = y - 0.5f;
  const int32_t right = srcRect.mX + srcRect.mWidth, bottom = srcRect.mY + srcRect.mHeight;
  float ly = startY;
  for (int32_t py = srcRect.mY; py < bottom;) {
    float lx = startX;
    int32_t rowHeight = 0;
    for (int32_t px = srcRect.mX; px < right;) {
      int32_t w = right - px, h = bottom - py;
      float u1, v1, u2, v2;
      ddraw::DirectDrawSurface7* texture = GetTexture(px, py, w, h, u1, v1, u2, v2);
      if (w <= 0 || h <= 0) return;
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      const auto corner = [&](float cx, float cy, float u, float v) {
        const Vector2 p = matrix.TransformPoint(cx, cy);
        return Vertex(p.x + offsetX, p.y + offsetY, color, u, v);
      };
      D3DTLVERTEX quad[4] = {corner(lx, ly, u1, v1), corner(lx, ly + fh, u1, v2),
                             corner(lx + fw, ly, u2, v1), corner(lx + fw, ly + fh, u2, v2)};
      // The texture is set before either path, because DrawPolygonClipped draws with the current
      // one.
      D3DInterface::CheckResult(device->SetTexture(0, texture), "SetTexture gTexture");
      // Quads wholly inside the clip rectangle, or any quad when there is none, go straight to the
      // device as a strip.
      if (clipRect == nullptr || std::all_of(quad, quad + 4, [clipRect](const D3DTLVERTEX& v) {
            return Inside(v, *clipRect);
          })) {
        D3DInterface::CheckResult(
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, 0),
            "DrawPrimitive (Tri) 3");
      } else {
        VertexList polygon;
        // Strip order is not perimeter order; 0, 1, 3, 2 walks the corners round so the clipped
        // result can be drawn as a fan.
        polygon.PushBack(quad[0]);
        polygon.PushBack(quad[1]);
        polygon.PushBack(quad[3]);
        polygon.PushBack(quad[2]);
        DrawPolygonClipped(polygon, *clipRect, device);
      }
      lx += fw;
      px += w;
      rowHeight = h;
    }
    ly += static_cast<float>(rowHeight);
    py += rowHeight;
  }
}

void TextureData::BlitTriangles(Direct3DDevice7* device, const TriangleVertex* vertices,
                                int32_t count, uint32_t color, float tx, float ty) {
  // count is in triangles of three vertices each; nothing happens without textures.
  if (count <= 0 || mTextures.empty()) return;
  const auto vertex = [&](const TriangleVertex& t) {
    // A vertex colour of 0 takes the call's colour. Texture coordinates are given over the whole
    // image and scaled to piece units, where each whole number is one piece.
    return Vertex(tx + t.x, ty + t.y, t.color != 0 ? t.color : color, t.u * mMaxTotalU,
                  t.v * mMaxTotalV);
  };
  // The whole image fits in piece 0, so triangles need no splitting.
  if (mMaxTotalU <= 1.0f && mMaxTotalV <= 1.0f) {
    D3DInterface::CheckResult(device->SetTexture(0, mTextures[0].mTexture), "SetTexture gTexture");
    constexpr int32_t kBatch = 100;
    D3DTLVERTEX batch[kBatch * 3];
    int32_t gathered = 0;
    for (int32_t i = 0; i < count; ++i) {
      for (int k = 0; k < 3; ++k) batch[gathered * 3 + k] = vertex(vertices[i * 3 + k]);
      // A batch is sent when it holds 100 triangles or at the last one: 250 triangles go as 100,
      // 100 and 50.
      if (++gathered == kBatch || i == count - 1) {
        D3DInterface::CheckResult(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, batch,
                                                        static_cast<DWORD>(gathered * 3), 0),
                                  "DrawPrimitive (TriList)");
        gathered = 0;
      }
    }
    return;
  }
  const float firstWidth = static_cast<float>(mTextures[0].mWidth);
  const float firstHeight = static_cast<float>(mTextures[0].mHeight);
  for (int32_t i = 0; i < count; ++i) {
    const D3DTLVERTEX corners[3] = {vertex(vertices[i * 3]), vertex(vertices[i * 3 + 1]),
                                    vertex(vertices[i * 3 + 2])};
    // Bounds of the triangle in piece units; mMaxTotalU caps the low end and 0 floors the high end
    // so both stay in range. With two columns and u from 0.4 to 1.6, columns 0 and 1 are visited.
    const float uMin = std::min({mMaxTotalU, corners[0].tu, corners[1].tu, corners[2].tu});
    const float uMax = std::max({0.0f, corners[0].tu, corners[1].tu, corners[2].tu});
    const float vMin = std::min({mMaxTotalV, corners[0].tv, corners[1].tv, corners[2].tv});
    const float vMax = std::max({0.0f, corners[0].tv, corners[1].tv, corners[2].tv});
    const int32_t colFirst = FloorClamped(uMin, mTexPieceCols);
    const int32_t colEnd = CeilClamped(uMax, mTexPieceCols);
    const int32_t rowFirst = FloorClamped(vMin, mTexPieceRows);
    const int32_t rowEnd = CeilClamped(vMax, mTexPieceRows);
    for (int32_t row = rowFirst; row < rowEnd; ++row) {
      for (int32_t col = colFirst; col < colEnd; ++col) {
        const TexturePiece& piece = mTextures[static_cast<size_t>(row) * mTexPieceCols + col];
        VertexList polygon;
        for (const D3DTLVERTEX& c : corners) {
          D3DTLVERTEX v = c;
          // Moves the corners into the piece's own coordinates, where the piece spans 0 to 1.
          v.tu -= static_cast<float>(col);
          v.tv -= static_cast<float>(row);
          // Last-row and last-column pieces can be smaller than the first; the scale converts
          // first-piece units to theirs. With a first piece 256 high and a last one 64 high, a
          // local v of 0.25 becomes 1.0, the edge of the small texture.
          if (row == mTexPieceRows - 1) v.tv *= firstHeight / static_cast<float>(piece.mHeight);
          if (col == mTexPieceCols - 1) v.tu *= firstWidth / static_cast<float>(piece.mWidth);
          polygon.PushBack(v);
        }
        // Keeps what falls on this piece; a triangle that only grazes it leaves fewer than 3
        // vertices and is skipped.
        ClipPolygonToUnitSquare(polygon);
        if (polygon.size() < 3) continue;
        D3DInterface::CheckResult(device->SetTexture(0, piece.mTexture), "SetTexture gTexture");
        D3DInterface::CheckResult(
            device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.mVerts,
                                  static_cast<DWORD>(polygon.size()), 0),
            "DrawPrimitive (Tri) 4");
      }
    }
  }
}

// --- the renderer's drawing operations -----------------------------------------------

MemoryImage* D3DInterface::PrepareTextured(Image* image, DrawMode drawMode, bool linear) {
  auto* source = dynamic_cast<MemoryImage*>(image);
  // Only a MemoryImage can be drawn. A null result covers a wrong image type, no open scene
  // (minimised, no device or a failed render target) and a texture that cannot be made.
  if (source == nullptr || !PreDraw()) return nullptr;
  if (!CreateImageTexture(source)) return nullptr;
  // Blend mode and filter are set only once the scene is open and the texture exists.
  SetupDrawMode(static_cast<int>(drawMode));
  SetLinearFilter(mD3DDevice, linear);
  return source;
}

void D3DInterface::Blit(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                        DrawMode drawMode, bool linear) {
  MemoryImage* source = PrepareTextured(image, drawMode, linear);
  if (source == nullptr) return;
  source->mTextureData->Blit(mD3DDevice, x, y, srcRect, Packed(color));
}

void D3DInterface::BlitMatrix(Image* image, const Rect* clipRect, const Color& color,
                              DrawMode drawMode, const Rect& srcRect, const Matrix3& matrix,
                              bool linear, float x, float y, bool centred) {
  MemoryImage* source = PrepareTextured(image, drawMode, linear);
  if (source == nullptr) return;
  source->mTextureData->BlitMatrix(mD3DDevice, matrix, srcRect, Packed(color), clipRect, x, y,
                                   centred);
}

void D3DInterface::BlitTriangles(const TriangleVertex* vertices, int32_t count, const Color& color,
                                 DrawMode drawMode, Image* image, float tx, float ty, bool linear) {
  MemoryImage* source = PrepareTextured(image, drawMode, linear);
  if (source == nullptr) return;
  source->mTextureData->BlitTriangles(mD3DDevice, vertices, count, Packed(color), tx, ty);
}

void D3DInterface::BlitAtFloat(Image* image, float x, float y, const Rect& srcRect,
                               const Rect& clipRect, const Color& color, DrawMode drawMode) {
  // A translation alone places the image at the fractional position; linear filtering is always on
  // here.
  Matrix3 matrix;
  matrix.LoadIdentity();
  Matrix3Translate(matrix, x, y);
  BlitMatrix(image, &clipRect, color, drawMode, srcRect, matrix, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                                 const Rect& clipRect, const Color& color, DrawMode drawMode,
                                 bool fastStretch, bool mirror) {
  if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0) return;
  // Scale factors come from the size ratio: a 10-wide source in a 30-wide target gives kx 3.
  const float kx = static_cast<float>(destRect.mWidth) / static_cast<float>(srcRect.mWidth);
  const float ky = static_cast<float>(destRect.mHeight) / static_cast<float>(srcRect.mHeight);
  Matrix3 matrix;
  matrix.LoadIdentity();
  if (mirror) {
    // Taking the calls in order, local x 0 goes to -10 and then 30, and x 10 goes to 0, so the
    // image runs right to left across the target.
    Matrix3Translate(matrix, -static_cast<float>(srcRect.mWidth), 0.0f);
    Matrix3Scale(matrix, -kx, ky);
  } else {
    Matrix3Scale(matrix, kx, ky);
  }
  Matrix3Translate(matrix, static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
  // fastStretch selects point filtering.
  BlitMatrix(image, &clipRect, color, drawMode, srcRect, matrix, !fastStretch, 0.0f, 0.0f, false);
}

void D3DInterface::BlitRotated(Image* image, float x, float y, const Rect& clipRect,
                               const Color& color, DrawMode drawMode, double angle, float centreX,
                               float centreY, const Rect& srcRect) {
  Matrix3 matrix;
  matrix.LoadIdentity();
  // Moves the centre to the origin, rotates, then puts it back offset by (x, y), so an angle of 0
  // draws the image at (x, y).
  Matrix3Translate(matrix, -centreX, -centreY);
  Matrix3Rotate(matrix, static_cast<float>(angle));
  Matrix3Translate(matrix, x + centreX, y + centreY);
  BlitMatrix(image, &clipRect, color, drawMode, srcRect, matrix, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitMirrored(Image* image, float x, float y, const Rect& srcRect,
                                const Color& color, DrawMode drawMode, bool linear) {
  Matrix3 matrix;
  matrix.LoadIdentity();
  Matrix3Translate(matrix, -static_cast<float>(srcRect.mWidth), 0.0f);
  Matrix3Scale(matrix, -1.0f, 1.0f);
  Matrix3Translate(matrix, x, y);
  // No clip rectangle, so every quad goes straight to the device.
  BlitMatrix(image, nullptr, color, drawMode, srcRect, matrix, linear, 0.0f, 0.0f, false);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                            DrawMode drawMode) {
  if (!PreDraw()) return;
  SetupDrawMode(static_cast<int>(drawMode));
  const uint32_t c = Packed(color);
  const auto fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  // The half-pixel tail lights the end point.
  D3DTLVERTEX strip[3] = {Vertex(static_cast<float>(x1), static_cast<float>(y1), c),
                          Vertex(fx2, fy2, c), Vertex(fx2 + 0.5f, fy2 + 0.5f, c)};
  // No texture, so the line is drawn in the plain colour.
  CheckResult(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
  CheckResult(mD3DDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, strip, 3, 0),
              "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, DrawMode drawMode) {
  if (!PreDraw()) return;
  SetupDrawMode(static_cast<int>(drawMode));
  const uint32_t c = Packed(color);
  // The -0.5 shift puts the edges between pixel centres: mX 2 and mWidth 3 span 1.5 to 4.5,
  // covering pixels 2, 3 and 4.
  const float left = static_cast<float>(rect.mX) - 0.5f, top = static_cast<float>(rect.mY) - 0.5f;
  const float right = static_cast<float>(rect.mX + rect.mWidth) - 0.5f;
  const float bottom = static_cast<float>(rect.mY + rect.mHeight) - 0.5f;
  D3DTLVERTEX strip[4] = {Vertex(left, top, c), Vertex(left, bottom, c), Vertex(right, top, c),
                          Vertex(right, bottom, c)};
  CheckResult(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
  CheckResult(mD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0),
              "DrawPrimitive (Rect)");
}

void D3DInterface::FillPolygon(const Point* points, int32_t count, const Rect* clipRect,
                               const Color& color, DrawMode drawMode, int32_t tx, int32_t ty) {
  // Fewer than three points draw nothing.
  if (count < 3 || !PreDraw()) return;
  SetupDrawMode(static_cast<int>(drawMode));
  CheckResult(mD3DDevice->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t c = Packed(color);
  VertexList polygon;
  // Reserving the count up front avoids repeated doubling for large polygons.
  polygon.Reserve(count);
  for (int32_t i = 0; i < count; ++i)
    polygon.PushBack(
        Vertex(static_cast<float>(points[i].mX + tx), static_cast<float>(points[i].mY + ty), c));
  // With a clip rectangle the polygon is clipped and drawn by DrawPolygonClipped with the null
  // texture set above; otherwise all points go as one fan.
  if (clipRect != nullptr) {
    DrawPolygonClipped(polygon, *clipRect, mD3DDevice);
    return;
  }
  CheckResult(mD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.mVerts,
                                        static_cast<DWORD>(count), 0),
              "DrawPrimitive (FillPoly)");
}

} // namespace Kit
