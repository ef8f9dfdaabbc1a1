#pragma once
// A drawing surface over an `Img`: what the screens did with a device context.
//
// Model: a `Canvas` draws into the pixels of one picture it does not own. It keeps only its
// state: an origin (logical (0, 0) lies at device point `GetOrigin()`), a clip rectangle in device
// coordinates (always inside the picture), the selected pen and brush (values, not handles), the
// foreground mix (ROP2), the text and background colours and the brush origin. Coordinates given to
// drawing calls are logical. Raster operations combine pixel values (palette indices at 8 bits, 5-6-5
// words at 16), as GDI does on a DIB; so XOR twice restores and AND with a white pattern keeps.
//
// Rules the screens' drawing relies on: lines leave out their end point (LineTo); rectangles are
// half-open; a 1-bit pattern brush paints 0 bits in the text colour and 1 bits in the background
// colour, aligned on the brush origin in device coordinates; `Arc` runs counter-clockwise from the
// start radial to the end radial, a full turn when the two points coincide.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/Img.h"

namespace gfx {

enum PenStyle { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5 };

struct Pen {
  int style = PS_SOLID;
  int width = 1;  // pixels; 0 counts as 1
  Color color = RGB(0, 0, 0);
};

struct Brush {
  enum Kind { solid, pattern, hollow };
  Kind kind = solid;
  Color color = RGB(255, 255, 255);
  std::array<uint8_t, 8> rows{};  // 8 x 8 one-bit pattern, bit 7 leftmost
  static Brush Solid(Color c) { return Brush{solid, c, {}}; }
  static Brush Pattern(const std::array<uint8_t, 8>& r) { return Brush{pattern, 0, r}; }
  static Brush Hollow() { return Brush{hollow, 0, {}}; }
  // Alternating pixels: rows 0xAA, 0x55, ... (the grey-out pattern).
  static Brush Checker() { return Pattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}); }
};

// Foreground mixes (SetROP2).
enum Rop2 {
  R2_BLACK = 1, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN, R2_NOTMASKPEN,
  R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT, R2_MERGEPEN, R2_WHITE
};

class Canvas {
 public:
  explicit Canvas(Img& target);
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = default;
  Canvas& operator=(const Canvas&) = default;

  Img& Target() const { return *img_; }
  // Points the canvas at another picture (clip back to the whole picture).
  void Retarget(Img& target) { img_ = &target; clip_ = target.GetRect(); }

  Point SetOrigin(Point deviceOrigin);  // returns the previous one
  Point GetOrigin() const { return origin_; }
  // Clip, in device coordinates; always cut to the picture.
  void SetClip(const Rect& device);
  void ResetClip();
  void IntersectClip(const Rect& logical);
  Rect GetClipBox() const;  // logical
  bool ClipIsEmpty() const { return clip_.IsEmpty(); }
  bool RectVisible(const Rect& logical) const;

  Pen SelectPen(const Pen& p);
  Brush SelectBrush(const Brush& b);
  const Pen& GetPen() const { return pen_; }
  const Brush& GetBrush() const { return brush_; }
  int SetROP2(int mix);
  int GetROP2() const { return rop2_; }
  Color SetTextColor(Color c);
  Color SetBkColor(Color c);
  Color GetTextColor() const { return text_; }
  Color GetBkColor() const { return bk_; }
  Point SetBrushOrigin(Point device);

  // Pixels. GetPixel answers CLR_INVALID outside the clip.
  Color GetPixel(int x, int y) const;
  Color SetPixel(int x, int y, Color c);  // the colour actually set, CLR_INVALID when clipped
  bool SetPixelV(int x, int y, Color c);

  // Lines with the selected pen and mix.
  Point MoveTo(int x, int y);
  void LineTo(int x, int y);
  Point GetCurrentPosition() const { return pos_; }
  void Polyline(const std::vector<Point>& pts);
  void Arc(const Rect& box, Point start, Point end);
  // Outline with the pen, inside with the brush.
  void Rectangle(const Rect& r);
  void Ellipse(const Rect& r);

  // Fills with a brush (copy mix).
  void FillRect(const Rect& r, const Brush& b);
  void FillSolidRect(const Rect& r, Color c) { FillRect(r, Brush::Solid(c)); }
  // A one-pixel frame painted with the brush, inside the rectangle.
  void FrameRect(const Rect& r, const Brush& b);
  // The selected brush over `r` with a raster operation: PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
  // WHITENESS, PATAND.
  void PatBlt(const Rect& r, uint32_t rop);

  // Blits of a picture at logical coordinates. BitBlt ignores the source's transparent colour;
  // DrawImg honours it; TransparentBlt leaves out the given colour.
  void BitBlt(int x, int y, int w, int h, const Img& src, int sx, int sy, uint32_t rop = SRCCOPY);
  void DrawImg(const Img& src, Point at, uint32_t rop = SRCCOPY);
  void DrawImg(const Img& src, const Rect& dst);  // stretched to dst
  void StretchBlt(const Rect& dst, const Img& src, const Rect& srcRect, uint32_t rop = SRCCOPY);
  void TransparentBlt(const Rect& dst, const Img& src, const Rect& srcRect, Color transparent);
  // Copies of `src` over `r`, the picture's top-left corner repeating from logical point `origin`.
  void DrawTiled(const Img& src, const Rect& r, Point origin);

 private:
  uint32_t PenValue() const;
  void Plot(int dx, int dy, uint32_t value, int mix);  // device coordinates, clipped
  void StrokePoints(std::vector<Point>& logical, bool styled);
  uint32_t BrushValueAt(const Brush& b, int dx, int dy) const;
  void StretchCore(const Rect& dst, const Img& src, const Rect& srcRect, uint32_t rop, bool useTransparent,
                   bool useKey, Color key);

  Img* img_;
  Point origin_;
  Rect clip_;
  Pen pen_;
  Brush brush_;
  int rop2_ = R2_COPYPEN;
  Color text_ = RGB(0, 0, 0);
  Color bk_ = RGB(255, 255, 255);
  Point brushOrigin_;
  Point pos_;
};

}  // namespace gfx
