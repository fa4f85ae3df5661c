/*
 * Multiplies 3×3 transforms, maps points and vectors, and builds translation, rotation and scale
 * steps that each left-multiply the given matrix, so calling Translate and then Rotate rotates the
 * already translated result.
 */
#include "framework/graphics/Matrix3.h"

#include <cmath>

namespace Kit {

void Matrix3::LoadIdentity() { *this = Matrix3(); }

Matrix3 Matrix3::Multiply(const Matrix3& other) const {
  Matrix3 result;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      result.m[row][col] =
          m[row][0] * other.m[0][col] + m[row][1] * other.m[1][col] + m[row][2] * other.m[2][col];
    }
  }
  return result;
}

Vector2 Matrix3::TransformPoint(float x, float y) const {
  // A point is taken with w = 1: the third column adds the translation and the third row is
  // ignored.
  return Vector2{m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
}

Vector3 Matrix3::TransformVector(float x, float y, float z) const {
  return Vector3{m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                 m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

void Matrix3Translate(Matrix3& matrix, float tx, float ty) {
  Matrix3 step;
  step.m[0][2] = tx;
  step.m[1][2] = ty;
  matrix = step.Multiply(matrix);
}

void Matrix3Rotate(Matrix3& matrix, float angle) {
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  Matrix3 step;
  step.m[0][0] = c;
  step.m[0][1] = s;
  step.m[1][0] = -s;
  // For angle π/2, c = 0 and s = 1, so (1, 0) maps to (0, -1), which lies above the origin when y
  // points down.
  step.m[1][1] = c;
  matrix = step.Multiply(matrix);
}

void Matrix3Scale(Matrix3& matrix, float sx, float sy) {
  Matrix3 step;
  step.m[0][0] = sx;
  step.m[1][1] = sy;
  matrix = step.Multiply(matrix);
}

} // namespace Kit
