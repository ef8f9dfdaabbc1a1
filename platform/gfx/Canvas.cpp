/*
 * Draws lines, shapes, fills and images onto an Img it does not own. Callers give logical
 * coordinates; the origin is added to get device pixels, which are then held to a clip rectangle
 * kept in device coordinates and inside the image. Lines and outlines are collected as points and
 * go through StrokePoints and Plot, where the ROP2 mix applies. Fills write pixel values directly,
 * and image copies go through Img::Blit or, when scaled or keyed, StretchCore.
 */
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/PixelConvert.h"

namespace gfx {

namespace {
// The four low bits of mix - 1 say which combinations of pen and destination bits give 1. Mix 7
// gives t = 6, that is ~p & d joined with p & ~d, an XOR. The mask removes the high bits that ~
// sets beyond the pixel's depth.
uint32_t Mix(int mix, uint32_t p, uint32_t d, uint32_t mask) {
  unsigned t = unsigned(mix - 1) & 0xF;  // truth table: bit (P << 1 | D)
  uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r & mask;
}

// On/off run lengths of the pen styles, in pixels.
bool StyleOn(int style, int n) {
  // `n` is the pixel's place along the path. A dash is 6 on, 2 off; the dash-dot pattern repeats
  // after 11 pixels, with 0 to 5 and 8 on. Styles not listed are drawn solid.
  switch (style) {
    case PS_DASH: return n % 8 < 6;
    case PS_DOT: return n % 2 == 0;
    case PS_DASHDOT: { int k = n % 11; return k < 6 || k == 8; }
    default: return true;
  }
}

// Remainder in 0 to m - 1 for negative `a` too (-3 by 8 gives 5), so patterns and tiles continue
// unbroken left of and above their origin. `m` must be positive.
int Mod(int a, int m) { int r = a % m; return r < 0 ? r + m : r; }
}  // namespace

// Keeps a pointer to `target`, which must outlive the canvas.
Canvas::Canvas(Img& target) : img_(&target), clip_(target.GetRect()) {}

// The clip is in device pixels and stays where it is when the origin moves. Like the other setters
// here, it returns the old value so that a caller can put it back.
Point Canvas::SetOrigin(Point p) { Point o = origin_; origin_ = p; return o; }
// Held to the image, because the drawing code relies on the clip alone to keep its pixel writes
// inside the bitmap.
void Canvas::SetClip(const Rect& device) { clip_ = device.Intersect(img_->GetRect()); }
void Canvas::ResetClip() { clip_ = img_->GetRect(); }
// Can only shrink the clip, and uses the origin in force at this call; SetClip or ResetClip widens
// it again.
void Canvas::IntersectClip(const Rect& logical) { clip_ = clip_.Intersect(logical.Offset(origin_)); }
Rect Canvas::GetClipBox() const { return clip_.Offset(-origin_.x, -origin_.y); }
bool Canvas::RectVisible(const Rect& logical) const { return logical.Offset(origin_).Intersects(clip_); }

Pen Canvas::SelectPen(const Pen& p) { Pen o = pen_; pen_ = p; return o; }
Brush Canvas::SelectBrush(const Brush& b) { Brush o = brush_; brush_ = b; return o; }
int Canvas::SetROP2(int mix) { int o = rop2_; rop2_ = mix; return o; }
Color Canvas::SetTextColor(Color c) { Color o = text_; text_ = c; return o; }
Color Canvas::SetBkColor(Color c) { Color o = bk_; bk_ = c; return o; }
Point Canvas::SetBrushOrigin(Point p) { Point o = brushOrigin_; brushOrigin_ = p; return o; }

Color Canvas::GetPixel(int x, int y) const {
  Point d{x + origin_.x, y + origin_.y};
  if (!clip_.Contains(d)) return CLR_INVALID;
  return img_->GetColor(d.x, d.y);
}

Color Canvas::SetPixel(int x, int y, Color c) {
  Point d{x + origin_.x, y + origin_.y};
  if (!clip_.Contains(d)) return CLR_INVALID;
  uint32_t v = img_->ValueOf(c);
  img_->SetValue(d.x, d.y, v);
  // The colour is worked back from the stored value, so it can differ from `c` when the image
  // cannot hold `c` exactly.
  return img_->ColorOf(v);
}

bool Canvas::SetPixelV(int x, int y, Color c) { return SetPixel(x, y, c) != CLR_INVALID; }

uint32_t Canvas::PenValue() const { return img_->ValueOf(pen_.color); }

// Takes device coordinates, the origin already added. A plain copy skips reading the old pixel.
void Canvas::Plot(int dx, int dy, uint32_t value, int mix) {
  if (!clip_.Contains({dx, dy})) return;
  if (mix == R2_COPYPEN) img_->SetValue(dx, dy, value);
  else if (mix != R2_NOP)
    img_->SetValue(dx, dy, Mix(mix, value, img_->GetValue(dx, dy), ValueMask(img_->GetBitsPerPixel())));
}

// Paints the path `logical` (a sequence of pixel centres) with the pen: styled by position along
// the path, widened by a round stamp; every pixel is touched once so XOR stays reversible.
void Canvas::StrokePoints(std::vector<Point>& logical, bool styled) {
  if (pen_.style == PS_NULL || logical.empty()) return;
  int w = std::max(1, pen_.width);
  std::vector<Point> pts;
  pts.reserve(logical.size() * size_t(w * w));
  for (size_t i = 0; i < logical.size(); ++i) {
    // Styles apply to pens one pixel wide; wider ones are drawn solid. The index counts along the
    // path, so this must come before the sort below.
    if (styled && w == 1 && !StyleOn(pen_.style, int(i))) continue;
    Point c = logical[i] + origin_;
    if (w == 1) {
      pts.push_back(c);
      continue;
    }
    // An even width has its centre between two pixels, hence the half-pixel shift. Width 4 covers
    // -2 to 1 with r2 = 4; a corner lies at 1.5 * 1.5 * 2 = 4.5 and is left out, which leaves 12
    // of 16 pixels.
    double off = (w % 2 == 0) ? -0.5 : 0.0, r2 = (w / 2.0) * (w / 2.0);
    for (int dy = -(w / 2); dy <= (w - 1) / 2; ++dy)
      for (int dx = -(w / 2); dx <= (w - 1) / 2; ++dx)
        if ((dx - off) * (dx - off) + (dy - off) * (dy - off) <= r2) pts.push_back({c.x + dx, c.y + dy});
  }
  // std::unique removes only neighbours that are equal, so overlapping stamps must be sorted
  // together first.
  std::sort(pts.begin(), pts.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  uint32_t v = PenValue();
  for (Point p : pts) Plot(p.x, p.y, v, rop2_);
}

Point Canvas::MoveTo(int x, int y) { Point o = pos_; pos_ = {x, y}; return o; }

// Bresenham's line: (0,0) to (3,1) paints (0,0), (1,0) and (2,1). Leaving out the end lets the
// next line start there without painting that pixel twice, which an XOR pen would undo. A line of
// no length paints nothing.
void Canvas::LineTo(int x, int y) {
  std::vector<Point> pts;
  int x0 = pos_.x, y0 = pos_.y;
  int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy;
  while (!(x0 == x && y0 == y)) {  // the end point is left out
    pts.push_back({x0, y0});
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  pos_ = {x, y};
  StrokePoints(pts, true);
}

// Moves the current position to the last point, which is itself left unpainted. A dash pattern
// starts afresh with each segment.
void Canvas::Polyline(const std::vector<Point>& p) {
  if (p.empty()) return;
  MoveTo(p[0].x, p[0].y);
  for (size_t i = 1; i < p.size(); ++i) LineTo(p[i].x, p[i].y);
}

void Canvas::Arc(const Rect& box, Point start, Point end) {
  if (box.IsEmpty()) return;
  // Right and bottom are exclusive: a box from 0 to 10 has its centre at 4.5 and radius 4.5, so
  // the curve runs from pixel 0 to 9. `start` and `end` give only directions from the centre; y is
  // negated because it grows downwards.
  double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
  double a = (box.Width() - 1) / 2.0, b = (box.Height() - 1) / 2.0;
  double t0 = std::atan2(-(start.y - cy), start.x - cx);
  double t1 = std::atan2(-(end.y - cy), end.x - cx);
  double sweep = t1 - t0;
  while (sweep <= 0) sweep += 2 * M_PI;  // counter-clockwise; equal radials give a full turn
  // A step moves the point by at most half a pixel, so the curve has no gaps. Radius 10 over a
  // full turn takes 252 steps.
  int steps = std::max(16, int(std::ceil(sweep * (a + b) * 2)));
  std::vector<Point> pts;
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + sweep * i / steps;
    Point p{int(std::lround(cx + a * std::cos(t))), int(std::lround(cy - b * std::sin(t)))};
    if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
  }
  // Sorting loses the order along the curve, so the points go to StrokePoints unstyled.
  std::sort(pts.begin(), pts.end(), [](Point p, Point q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  StrokePoints(pts, false);
}

void Canvas::Rectangle(const Rect& r) {
  if (r.IsEmpty()) return;
  FillRect(r.Inflate(-1, -1), brush_);
  if (pen_.style == PS_NULL) return;
  std::vector<Point> pts;
  // Goes clockwise from the top left, each side starting after the last corner, so a dash pattern
  // runs on around the frame. A 3 by 3 box gives 8 points.
  for (int x = r.left; x < r.right; ++x) pts.push_back({x, r.top});
  for (int y = r.top + 1; y < r.bottom; ++y) pts.push_back({r.right - 1, y});
  for (int x = r.right - 2; x >= r.left; --x) pts.push_back({x, r.bottom - 1});
  for (int y = r.bottom - 2; y > r.top; --y) pts.push_back({r.left, y});
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  StrokePoints(pts, true);
}

void Canvas::Ellipse(const Rect& r) {
  if (r.IsEmpty()) return;
  if (brush_.kind != Brush::hollow) {
    double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    // Half a pixel more than the outline's radii. In a 10 by 10 box row 0 has fy = -0.9 and half =
    // 2.18, which fills pixels 3 to 6.
    double a = r.Width() / 2.0, b = r.Height() / 2.0;
    for (int y = r.top; y < r.bottom; ++y) {
      double fy = (y - cy) / b;
      if (fy * fy > 1) continue;
      double half = a * std::sqrt(1 - fy * fy);
      int x0 = int(std::ceil(cx - half)), x1 = int(std::floor(cx + half));
      FillRect(Rect(std::max(x0, r.left), y, std::min(x1 + 1, r.right), y + 1), brush_);
    }
  }
  // Equal start and end points make Arc draw the full turn.
  Arc(r, {r.right, (r.top + r.bottom) / 2}, {r.right, (r.top + r.bottom) / 2});
}

// Patterns are 8 by 8, anchored at the brush origin in device pixels, with the high bit leftmost.
// A set bit takes the background colour, a clear one the text colour.
uint32_t Canvas::BrushValueAt(const Brush& b, int dx, int dy) const {
  if (b.kind == Brush::solid) return img_->ValueOf(b.color);
  int px = Mod(dx - brushOrigin_.x, 8), py = Mod(dy - brushOrigin_.y, 8);
  bool bit = (b.rows[py] >> (7 - px)) & 1;
  return img_->ValueOf(bit ? bk_ : text_);
}

// Overwrites the destination; the ROP2 mix plays no part in it.
void Canvas::FillRect(const Rect& r, const Brush& b) {
  if (b.kind == Brush::hollow) return;
  Rect d = r.Offset(origin_).Intersect(clip_);
  if (d.IsEmpty()) return;
  if (b.kind == Brush::solid) {
    uint32_t v = img_->ValueOf(b.color);
    // Below 8 bits several pixels share a byte, so those depths go through SetValue.
    const int bpp = img_->GetBitsPerPixel();
    if (bpp >= 8) {
      // A row at a time: a window's background is the whole screen, pixel calls took tens of ms.
      const int n = bpp / 8;
      // Lowest byte first; the fourth byte is written only for 32-bit pixels.
      uint8_t px[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
      for (int y = d.top; y < d.bottom; ++y) {
        uint8_t* row = img_->Row(y) + size_t(d.left) * n;
        if (n == 1) {
          std::memset(row, px[0], size_t(d.Width()));
          continue;
        }
        for (int x = 0; x < d.Width(); ++x, row += n) std::memcpy(row, px, size_t(n));
      }
      return;
    }
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) img_->SetValue(x, y, v);
    return;
  }
  uint32_t v0 = img_->ValueOf(text_), v1 = img_->ValueOf(bk_);
  for (int y = d.top; y < d.bottom; ++y) {
    uint8_t row = b.rows[Mod(y - brushOrigin_.y, 8)];
    for (int x = d.left; x < d.right; ++x)
      img_->SetValue(x, y, ((row >> (7 - Mod(x - brushOrigin_.x, 8))) & 1) ? v1 : v0);
  }
}

void Canvas::FrameRect(const Rect& r, const Brush& b) {
  if (r.IsEmpty()) return;
  FillRect({r.left, r.top, r.right, r.top + 1}, b);
  FillRect({r.left, r.bottom - 1, r.right, r.bottom}, b);
  // The sides leave out the top and bottom rows, which already hold the corners.
  FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, b);
  FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, b);
}

void Canvas::PatBlt(const Rect& r, uint32_t rop) {
  Rect d = r.Offset(origin_).Intersect(clip_);
  if (d.IsEmpty()) return;
  uint32_t mask = ValueMask(img_->GetBitsPerPixel());
  for (int y = d.top; y < d.bottom; ++y)
    for (int x = d.left; x < d.right; ++x) {
      uint32_t dst = img_->GetValue(x, y), out = dst;
      switch (rop) {
        case PATCOPY: out = BrushValueAt(brush_, x, y); break;
        case PATINVERT: out = (BrushValueAt(brush_, x, y) ^ dst) & mask; break;
        case PATAND: out = BrushValueAt(brush_, x, y) & dst; break;
        case DSTINVERT: out = ~dst & mask; break;
        // Up to 8 bits the values are palette indices: the first and the last entry are written,
        // whatever colours the palette gives them.
        case BLACKNESS: out = img_->GetBitsPerPixel() <= 8 ? 0 : img_->ValueOf(RGB(0, 0, 0)); break;
        case WHITENESS:
          out = img_->GetBitsPerPixel() <= 8 ? uint32_t(img_->GetNumOfColors() - 1) : img_->ValueOf(RGB(255, 255, 255));
          break;
        // An unknown code leaves the pixel as it was.
        default: break;
      }
      img_->SetValue(x, y, out);
    }
}

void Canvas::BitBlt(int x, int y, int w, int h, const Img& src, int sx, int sy, uint32_t rop) {
  Rect d = Rect(x, y, x + w, y + h).Offset(origin_).Intersect(clip_);
  if (d.IsEmpty()) return;
  // What the clip cut off at the left and top is skipped in the source as well: drawing at x = -5
  // with no origin starts 5 pixels into the source.
  int ox = d.left - (x + origin_.x), oy = d.top - (y + origin_.y);
  img_->Blit(d.left, d.top, src, Rect(sx + ox, sy + oy, sx + ox + d.Width(), sy + oy + d.Height()), rop, false);
}

void Canvas::DrawImg(const Img& src, Point at, uint32_t rop) {
  Rect d = Rect(at, src.GetSize()).Offset(origin_).Intersect(clip_);
  if (d.IsEmpty()) return;
  int ox = d.left - (at.x + origin_.x), oy = d.top - (at.y + origin_.y);
  img_->Blit(d.left, d.top, src, Rect(ox, oy, ox + d.Width(), oy + d.Height()), rop, true);
}

void Canvas::DrawImg(const Img& src, const Rect& dst) { StretchCore(dst, src, src.GetRect(), SRCCOPY, true, false, 0); }

void Canvas::StretchBlt(const Rect& dst, const Img& src, const Rect& srcRect, uint32_t rop) {
  StretchCore(dst, src, srcRect, rop, false, false, 0);
}

void Canvas::TransparentBlt(const Rect& dst, const Img& src, const Rect& srcRect, Color transparent) {
  StretchCore(dst, src, srcRect, SRCCOPY, false, true, transparent);
}

void Canvas::StretchCore(const Rect& dst, const Img& src, const Rect& srcRect, uint32_t rop, bool useTransparent,
                         bool useKey, Color transparent) {
  if (dst.IsEmpty() || srcRect.IsEmpty() || src.IsEmpty()) return;
  // The scale comes from the whole, unclipped rectangle, so a partial repaint picks the same
  // source pixels as a full one.
  Rect dd = dst.Offset(origin_);
  Rect d = dd.Intersect(clip_);
  if (d.IsEmpty()) return;
  bool explicitKey = useKey;
  PixelConvert conv(src, *img_, useTransparent);
  // The key is compared as a source pixel value, before conversion to the target's format.
  uint32_t key = explicitKey ? src.ValueOf(transparent) : 0;
  uint32_t mask = ValueMask(img_->GetBitsPerPixel());
  for (int y = d.top; y < d.bottom; ++y) {
    int sy = srcRect.top + int(int64_t(y - dd.top) * srcRect.Height() / dd.Height());
    if (sy < 0 || sy >= src.GetHeight()) continue;
    for (int x = d.left; x < d.right; ++x) {
      // Nearest source pixel, rounded down: 4 pixels stretched over 10 give 7 * 4 / 10 = 2 for
      // offset 7. The 64-bit product cannot overflow. Places outside the source are skipped and
      // keep their old content.
      int sx = srcRect.left + int(int64_t(x - dd.left) * srcRect.Width() / dd.Width());
      if (sx < 0 || sx >= src.GetWidth()) continue;
      uint32_t v = src.GetValue(sx, sy);
      if (conv.IsTransparent(v) || (explicitKey && v == key)) continue;
      img_->SetValue(x, y, ApplyRop(rop, conv(v), img_->GetValue(x, y), mask));
    }
  }
}

void Canvas::DrawTiled(const Img& src, const Rect& r, Point origin) {
  if (r.IsEmpty() || src.IsEmpty()) return;
  Rect d = r.Offset(origin_).Intersect(clip_);
  if (d.IsEmpty()) return;
  int w = src.GetWidth(), h = src.GetHeight();
  Point o = origin + origin_;
  // The first tile starts at or before the clipped edge, in step with the origin: edge 10, origin
  // 3 and width 4 give 10 - 3 = 7.
  int x0 = d.left - Mod(d.left - o.x, w), y0 = d.top - Mod(d.top - o.y, h);
  for (int ty = y0; ty < d.bottom; ty += h)
    for (int tx = x0; tx < d.right; tx += w) {
      // Tiles at the edges are cut to the visible part and the source rectangle is cut by the same
      // amount.
      Rect t = Rect(tx, ty, tx + w, ty + h).Intersect(d);
      img_->Blit(t.left, t.top, src, Rect(t.left - tx, t.top - ty, t.right - tx, t.bottom - ty), SRCCOPY, false);
    }
}

}  // namespace gfx
