#pragma once
// Small value types of the drawing layer: points, sizes and rectangles in pixels.
//
// A `Rect` is half-open, as the Windows rectangles the screens were written against: it covers
// left <= x < right and top <= y < bottom, so Width() is right - left. A rectangle whose right is
// not past its left (or bottom not past top) is empty.
#include <algorithm>

namespace gfx {

struct Point {
  int x = 0;
  int y = 0;
  constexpr Point() = default;
  constexpr Point(int x_, int y_) : x(x_), y(y_) {}
  constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const Point&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  constexpr Size() = default;
  constexpr Size(int w, int h) : cx(w), cy(h) {}
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr Rect() = default;
  constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr Rect(Point p, Size s) : left(p.x), top(p.y), right(p.x + s.cx), bottom(p.y + s.cy) {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr Size GetSize() const { return {Width(), Height()}; }
  constexpr Point TopLeft() const { return {left, top}; }
  constexpr Point BottomRight() const { return {right, bottom}; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  constexpr bool operator==(const Rect&) const = default;

  constexpr Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr Rect Offset(Point d) const { return Offset(d.x, d.y); }
  constexpr Rect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  constexpr Rect Inflate(int l, int t, int r, int b) const { return {left - l, top - t, right + r, bottom + b}; }
  // Empty result (all zero) when the two do not meet, as IntersectRect.
  constexpr Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  constexpr bool Intersects(const Rect& o) const { return !Intersect(o).IsEmpty(); }
  // The bounding box; an empty operand does not count, as UnionRect.
  constexpr Rect Union(const Rect& o) const {
    if (IsEmpty()) return o.IsEmpty() ? Rect{} : o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
};

}  // namespace gfx
