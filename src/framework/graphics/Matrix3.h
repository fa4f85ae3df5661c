#pragma once

namespace Kit {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// An affine 2-D transform, row-major; points are column vectors and the third
// row is not used for them (no perspective division).
struct Matrix3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void LoadIdentity();
  // This matrix times other (rows of this by columns of other).
  Matrix3 Multiply(const Matrix3& other) const;
  Vector2 TransformPoint(float x, float y) const;
  Vector3 TransformVector(float x, float y, float z) const;
};

// Each step multiplies on the left, so it applies after what the matrix
// already does.
void Matrix3Translate(Matrix3& matrix, float tx, float ty);
// A positive angle turns counter-clockwise on a screen whose y points down.
void Matrix3Rotate(Matrix3& matrix, float angle);
void Matrix3Scale(Matrix3& matrix, float sx, float sy);

} // namespace Kit
