#pragma once
// A mouse cursor: a small picture with a transparent colour and a hot spot. Cursor files are
// Windows .CUR files (one image); the kit draws nothing of the cursor into the framebuffer: the
// backend shows it (so screenshots never contain it).
#include <string>
#include <vector>

#include "platform/gfx/Img.h"

namespace ui {

class Cursor {
 public:
  Cursor() = default;
  // `image` shows the cursor; pixels of its transparent colour are not part of it.
  Cursor(gfx::Img image, gfx::Point hotspot) : image_(std::move(image)), hotspot_(hotspot) {}
  const gfx::Img& Image() const { return image_; }
  gfx::Point Hotspot() const { return hotspot_; }
  bool IsEmpty() const { return image_.IsEmpty(); }

  // Reads a .CUR file (the first image: 1, 4, 8, 24 or 32 bits with its AND mask). Throws
  // gfx::ImgException with the name for a damaged file.
  static Cursor Read(const uint8_t* data, size_t size, const std::string& name = {});
  static Cursor ReadFile(const std::string& path);
  // A .CUR file of this cursor (24 bits with the AND mask from the transparent colour).
  std::vector<uint8_t> Encode() const;

  // The built-in arrow, used until the program loads its own cursors.
  static const Cursor& Arrow();

 private:
  gfx::Img image_;
  gfx::Point hotspot_;
};

}  // namespace ui
