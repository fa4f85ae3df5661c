/*
 * Keeps an affine transform as parameters (a translation before, one rotation or stretch, a
 * translation after) while the steps allow, and composes mMatrix directly once they do not. The
 * simple steps mark the parameters dirty, RebuildMatrix turns dirty parameters into mMatrix, and
 * GetMatrix always calls it first.
 */
#include "framework/graphics/Transform.h"

namespace Kit {

void Transform::Reset() {
  mDirty = true;
  mComplex = false;
  mRotated = false;
  mScaled = false;
  mTransX1 = mTransY1 = 0.0f;
  mTransX2 = mTransY2 = 0.0f;
  mScaleX = mScaleY = 1.0f;
  mRot = 0.0f;
}

void Transform::Translate(float tx, float ty) {
  if (mComplex) {
    Matrix3Translate(mMatrix, tx, ty);
    return;
  }
  mDirty = true;
  // A translation after the rotation or scale is kept apart from one before it, so RebuildMatrix
  // can apply it after that step.
  if (mRotated || mScaled) {
    mTransX2 += tx;
    mTransY2 += ty;
  } else {
    mTransX1 += tx;
    mTransY1 += ty;
  }
}

void Transform::Rotate(float angle) {
  if (mComplex) {
    Matrix3Rotate(mMatrix, angle);
  } else if (!mScaled) {
    // Without a scale, rotations add up: 0.5 then 0.25 gives 0.75.
    mRot += angle;
    mDirty = true;
    mRotated = true;
  } else {
    // The parameters are built into the matrix while still dirty, then the rotation is composed
    // on.
    mComplex = true;
    RebuildMatrix();
    Matrix3Rotate(mMatrix, angle);
  }
}

void Transform::Scale(float sx, float sy) {
  if (mComplex) {
    Matrix3Scale(mMatrix, sx, sy);
  } else if (!mRotated && mTransX1 == 0.0f && mTransY1 == 0.0f && sx >= 0.0f && sy >= 0.0f) {
    // Scale(2, 3) then Scale(0.5, 1) keeps a 1 x 3 stretch.
    mScaleX *= sx;
    mScaleY *= sy;
    mDirty = true;
    mScaled = true;
  } else {
    // A scale after a rotation or a translation, or a mirror, is no longer a
    // plain stretch.
    mComplex = true;
    RebuildMatrix();
    Matrix3Scale(mMatrix, sx, sy);
  }
}

void Transform::RebuildMatrix() {
  // Once complex, nothing marks the transform dirty, so the composed matrix is never overwritten.
  if (!mDirty) return;
  mMatrix.LoadIdentity();
  mMatrix.m[0][2] = mTransX1;
  mMatrix.m[1][2] = mTransY1;
  mDirty = false;
  // Simple mode never holds both a scale and a rotation; either turns complex when the other is
  // set.
  if (mScaled) {
    // Nothing is translated before a simple scale, so this is the scale alone.
    mMatrix.m[0][0] = mScaleX;
    mMatrix.m[1][1] = mScaleY;
  } else if (mRotated) {
    Matrix3Rotate(mMatrix, mRot);
  }
  if (mTransX2 != 0.0f || mTransY2 != 0.0f) Matrix3Translate(mMatrix, mTransX2, mTransY2);
}

const Matrix3& Transform::GetMatrix() {
  RebuildMatrix();
  return mMatrix;
}

} // namespace Kit
