// Small vector maths for the engine and the game.
// Frame: Y up, +Z forward, +X right (left-handed). Angles the game sees are degrees.
// Euler (x, y, z) turns about Z, then X, then Y (fixed axes): R = Ry * Rx * Rz.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace furrow {

namespace Mathf {
// Float constants for the whole engine. The standard trigonometric functions take radians while
// game code holds degrees, so angles are multiplied by Deg2Rad on the way in (90 becomes about
// 1.5708) and by Rad2Deg on the way out.
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The gap between 1 and the next float.
inline constexpr float FloatStep = 0x1p-23f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// Expects lo <= hi; with the bounds swapped, a v below lo still returns lo. A NaN fails both
// comparisons and comes back unchanged, so clamping does not filter it out.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// sign(0) = +1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float Abs(float v) { return std::fabs(v); }
// A comparison with NaN is false, so b is returned whenever either argument is NaN: Min(NaN, 1) is
// 1, but Min(1, NaN) is NaN. Max behaves the same way.
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
// Nearest, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float Round(float v);
int RoundToInt(float v);
// t is held to 0..1, so overshooting stops at the end value: Lerp(10, 20, 1.5) gives 10 + 10 * 1 =
// 20.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Extrapolates when t leaves 0..1: with a = 10, b = 20 and t = 1.5 the result is 25. A NaN or
// infinite t goes straight into the result.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
// Wraps t into [0, length).
float Repeat(float t, float length);
// Shortest signed difference target - current in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
bool Approximately(float a, float b);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// False for NaN as well as for both infinities.
inline bool IsFinite(float v) { return std::isfinite(v); }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked. Dividing by zero follows float rules: a nonzero component becomes
  // infinite and a zero one becomes NaN, so callers must rule out zero first.
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of each component, with no tolerance. Values that were computed along
  // different paths can differ in the last bit and compare unequal.
  bool operator==(const Vector2& o) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root, which is enough for comparing lengths as long as the limit is squared
  // too: (3, 4) gives 25, to be tested against 5 * 5.
  float SqrMagnitude() const { return x * x + y * y; }
  Vector2 Normalized() const;
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
};
// Lets the scalar stand on the left; it forwards to the member operator, so both orders give the
// same result.
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  bool operator==(const Vector3& o) const = default;
  // Indexes 0, 1 and 2 map to x, y and z. There is no range check: any index other than 0 or 1
  // lands on z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Returns a reference into this vector, so a loop over the axes can write components in place;
  // it is valid only while the vector lives.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 Normalized() const;
  // One NaN or infinite component is enough to make this false.
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  // For unit vectors this is the cosine of the angle between them: 1 when they point the same way,
  // 0 at right angles, -1 when opposed. Otherwise it is scaled by both lengths.
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The result is perpendicular to both inputs, and swapping them flips its sign. With this
  // frame's axes, right x up = (1, 0, 0) x (0, 1, 0) = (0, 0, 1), which is forward. Parallel
  // inputs or a zero vector give zero, so check the length before using the result as a direction.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  // Unsigned angle in degrees, in [0, 180].
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle in degrees whose sign follows the given axis.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const Vector4& o) const = default;
};

// Channels are plain floats with 1 as full intensity, and the arithmetic does not clamp them. A
// default colour is opaque black, since alpha starts at 1; use clear() for a fully transparent
// one.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color& o) const = default;
  // Alpha is scaled together with the colour: white() * 0.5 is half grey at half opacity. To
  // darken without fading, restore alpha afterwards.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Channel by channel, as for a tint: multiplying by white changes nothing, and multiplying by
  // black clears the colour but keeps alpha.
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is summed too, so adding two opaque colours gives an alpha of 2 until the caller clamps
  // it.
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(const Color& a, const Color& b, float t);
  // 0xRRGGBB or 0xRRGGBBAA written as "#rrggbb" / "#rrggbbaa"; false when malformed.
  static bool FromHex(const std::string& text, Color& out);
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // A slightly warm yellow, not (1, 1, 0); an equality test against pure yellow fails.
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// x, y, z hold the vector part and w the scalar part. The default is the identity rotation, not
// all zeros, so an unset rotation leaves things as they are.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Compares components, not rotations: q and -q turn a vector the same way yet are unequal here.
  bool operator==(const Quaternion& o) const = default;
  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(const Vector3& v) const;
  Quaternion Normalized() const;
  // Negating the vector part gives the conjugate, and q times its conjugate is the squared length.
  // That is 1 only for a unit quaternion; one of length 2 would leave a factor of 4.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
  // Degrees, each in [0, 360).
  Vector3 EulerAngles() const;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
  // For unit quaternions the absolute value is the cosine of half the angle between the rotations.
  // A negative sign means the two lie on opposite halves of the sphere, and negating one of them
  // gives the shorter path between them.
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations, in [0, 180].
  static float Angle(const Quaternion& a, const Quaternion& b);
};

// Column-major 4x4 matrix for column vectors: m[col * 4 + row].
struct Matrix4x4 {
  // Four columns one after another, identity by default. For a transform the translation sits in
  // the last column, at m[12], m[13] and m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Takes the row first although storage runs by column: At(0, 3) is m[12]. Neither index is
  // checked, so both must stay in 0..3.
  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(const Vector4& v) const;
  Vector3 MultiplyPoint(const Vector3& p) const;   // with perspective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;
  Vector3 MultiplyVector(const Vector3& v) const;
  Matrix4x4 Inverse() const;
  Matrix4x4 Transposed() const;
  // The empty braces leave m at its default initializer, which is the identity.
  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Scale(const Vector3& s);
  static Matrix4x4 Rotate(const Quaternion& r);
  // Left-handed view looking along +Z maps to GL clip space (-1..1 depth).
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // World-to-view for an eye at `eye` with rotation `rot` (its forward is +Z in view).
  static Matrix4x4 View(const Vector3& eye, const Quaternion& rot);
};

// The direction is stored as given and not normalised here.
struct Ray {
  Vector3 origin;
  Vector3 direction;
  // d counts in lengths of direction, so it is a distance only when direction has unit length:
  // with direction (0, 0, 2), d = 3 lands 6 units along Z.
  Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// An axis-aligned box stored as its centre and half sizes: centre (0, 1, 0) with extents (1, 1, 1)
// spans y from 0 to 2. Extents must not be negative, or Min and Max trade places. A default box is
// a single point at the origin, not an empty box.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.0f; }
  bool Contains(const Vector3& p) const;
  void Encapsulate(const Vector3& p);
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // The low edges are inside and the high edges outside, so a point on the border of two adjoining
  // rectangles belongs to just one. A rectangle of 10 by 10 at the origin contains (0, 0) but not
  // (10, 5), and one with zero or negative size contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect& o) const = default;
};

}  // namespace furrow
