/*
 * Loads the dialog textures for the current screen depth into one shared table and paints
 * backgrounds and three-pixel bevels by tiling them. Each loading call replaces the table's
 * entries, so a pointer from GetTexture ends with the next load or with LibererTextures. Both
 * painting methods hand the caller's origin to every tiling call, and a picture that is empty is
 * skipped in the bevel.
 */
#include "screens/draw/Textures.h"

#include <cstdio>
#include <map>
#include <memory>

#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/Teintes.h"

namespace {
const char* const kNoms[] = {"FonDlg"};
std::map<int, std::unique_ptr<Texture>>& Table() {
  static std::map<int, std::unique_ptr<Texture>> t;
  return t;
}

void Paver(gfx::Canvas& dc, const gfx::Img& img, const gfx::Rect& r, gfx::Point o) {
  if (!r.IsEmpty() && !img.IsEmpty()) dc.DrawTiled(img, r, o);
}
}  // namespace

Texture::Texture(const std::string& prefixe, bool plusDe8Bits) {
  const std::string lettre = plusDe8Bits ? "E" : "L";
  try {
    gfx::AnyDecoder::Read(m_imgBase, prefixe + lettre, true, nullptr);
    gfx::AnyDecoder::Read(m_imgClair, prefixe + "C" + lettre, true, nullptr);
    gfx::AnyDecoder::Read(m_imgSombre, prefixe + "S" + lettre, true, nullptr);
  } catch (const gfx::ImgException& e) {
    std::fprintf(stderr, "texture %s: %s\n", prefixe.c_str(), e.what());
  }
}

void Texture::DessinerFond(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point o) const {
  // A texture that could not be read leaves white, never what lies under the window.
  if (m_imgBase.IsEmpty()) dc.FillSolidRect(r, teinte::Palette(teinte::kBlanc));
  else Paver(dc, m_imgBase, r, o);
}

void Texture::DessinerCadre(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point o, bool avecInterieur) const {
  int l = r.left, t = r.top, rr = r.right, b = r.bottom;
  Paver(dc, m_imgClair, {l, t, l + 3, b}, o);
  Paver(dc, m_imgClair, {l + 3, t, rr, t + 3}, o);
  // The dark rows go over the foot of the light column, so they must come after it. Each row
  // starts one pixel further right going up: with l = 0 and b = 20, row 19 starts at x = 0, row 18
  // at 1 and row 17 at 2, a diagonal corner.
  Paver(dc, m_imgSombre, {l, b - 1, rr, b}, o);
  Paver(dc, m_imgSombre, {l + 1, b - 2, rr, b - 1}, o);
  Paver(dc, m_imgSombre, {l + 2, b - 3, rr, b - 2}, o);
  // The dark columns cut the top-right corner the same way and stop at b - 3, where the bottom
  // rows take over.
  Paver(dc, m_imgSombre, {rr - 3, t + 3, rr - 2, b - 3}, o);
  Paver(dc, m_imgSombre, {rr - 2, t + 2, rr - 1, b - 3}, o);
  Paver(dc, m_imgSombre, {rr - 1, t + 1, rr, b - 3}, o);
  if (avecInterieur) Paver(dc, m_imgBase, r.Inflate(-3, -3), o);
}

bool ChargerTextures() { return ChargerTextures(base::ProgramDir()); }

bool ChargerTextures(const std::string& dossier) {
  bool plus8 = EcranPlusDe8Bits();
  int i = 0;
  for (const char* nom : kNoms) Table()[i++] = std::make_unique<Texture>(dossier + nom, plus8);
  return true;
}

Texture* GetTexture(int index) {
  auto it = Table().find(index);
  return it == Table().end() ? nullptr : it->second.get();
}

void LibererTextures() { Table().clear(); }
