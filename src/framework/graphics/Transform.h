#pragma once

#include "framework/graphics/Matrix3.h"

namespace Kit {

// An affine transform built from translate, rotate and scale steps. While the
// steps stay simple (one rotation, or one non-negative scale with nothing
// translated before it) it keeps them as parameters, so that a drawing
// context can use the plain, rotated or stretched blits; otherwise it becomes
// complex and the matrix alone is the transform.
class Transform {
public:
  Transform() { Reset(); }

  void Reset();
  // Steps apply in the order called.
  void Translate(float tx, float ty);
  void Rotate(float angle);
  void Scale(float sx, float sy);

  void RebuildMatrix();
  const Matrix3& GetMatrix();

  Matrix3 mMatrix; // valid when not dirty
  bool mDirty;
  bool mComplex;
  bool mRotated;
  bool mScaled;
  float mTransX1, mTransY1; // before the rotation or scale
  float mTransX2, mTransY2; // after it
  float mScaleX, mScaleY;
  float mRot; // radians
};

} // namespace Kit
