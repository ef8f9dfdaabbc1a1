/*
 * Turns the face sets of the languages into the fonts the screens draw with. The table goes
 * through a fixed list of entries, takes the sets from InstallFont and has each CPolice build
 * itself from a face, a size and a style. A CPolice keeps a LogFont as its description and a face
 * made from it by CreerFace; its setters edit a copy of the description and build a new face. The
 * logical screen width and the factory act at creation, so they have to be set before the fonts
 * are made.
 */
#include "screens/fonts/Police.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "coursedata/lang/LanguageTable.h"
#include "platform/base/CodePage.h"
#include "platform/text/TextOut.h"

namespace {

class FaceReelle final : public PoliceFace {
 public:
  explicit FaceReelle(std::shared_ptr<text::Font> f) : font_(std::move(f)) {}
  const text::Metrics& GetMetrics() const override { return font_->GetMetrics(); }
  uint8_t GetCharset() const override { return font_->ObtainedCharset(); }
  int Largeur(const std::u16string& s, int e) const override { return font_->MeasureWidth(s, e); }
  void Dessiner(gfx::Canvas& dc, int x, int y, const std::u16string& s, int e, gfx::Color c, bool opaque,
                gfx::Color fond) const override {
    text::TextOut(dc, *font_, x, y, s, c, e, opaque, fond);
  }
  std::shared_ptr<const text::Font> GetFontTexte() const override { return font_; }

 private:
  std::shared_ptr<text::Font> font_;
};

// A face with no font behind it: each UTF-16 unit has the same advance and is drawn as a block, so
// widths and pixels follow from the LogFont and the text alone.
class FaceFixe final : public PoliceFace {
 public:
  explicit FaceFixe(const LogFont& lf) : charset_(lf.lfCharSet) {
    int h = std::abs(lf.lfHeight);
    // Height 0 asks for a default size, taken as 16 here. A height of -20 gives cells 20 high and
    // 10 wide with an ascent of 16; the descent takes the remaining 4, so the two add up to the
    // height despite the integer division.
    if (h == 0) h = 16;
    m_.height = h;
    m_.ascent = h * 4 / 5;
    m_.descent = h - m_.ascent;
    m_.aveCharWidth = m_.maxCharWidth = std::max(1, h / 2);
  }
  const text::Metrics& GetMetrics() const override { return m_; }
  uint8_t GetCharset() const override { return charset_; }
  int Largeur(const std::u16string& s, int e) const override { return int(s.size()) * (m_.aveCharWidth + e); }
  void Dessiner(gfx::Canvas& dc, int x, int y, const std::u16string& s, int e, gfx::Color c, bool opaque,
                gfx::Color fond) const override {
    if (opaque) dc.FillSolidRect(gfx::Rect{x, y, x + Largeur(s, e), y + m_.height}, fond);
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == u' ') continue;
      int cx = x + int(i) * (m_.aveCharWidth + e);
      // The block stops one pixel short of its cell, so neighbours stay apart even with no extra
      // spacing, and it ends at the baseline.
      dc.FillSolidRect(gfx::Rect{cx, y + 1, cx + m_.aveCharWidth - 1, y + m_.ascent}, c);
    }
  }

 private:
  text::Metrics m_;
  uint8_t charset_;
};

std::mutex g_factoryMutex;
PoliceFactory g_factory;
std::atomic<int> g_largeur{640};

}  // namespace

void SetPoliceFactory(PoliceFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  g_factory = std::move(factory);
}

std::shared_ptr<PoliceFace> CreerFace(const LogFont& lf) {
  {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // The factory runs while the mutex is held, so it must not call CreerFace or SetPoliceFactory
    // itself: std::mutex is not recursive.
    if (g_factory) return g_factory(lf);
  }
  text::FontSpec spec;
  spec.face = lf.lfFaceName;
  spec.height = lf.lfHeight;
  spec.weight = lf.lfWeight;
  spec.italic = lf.lfItalic;
  spec.escapement = lf.lfEscapement;
  spec.charset = lf.lfCharSet;
  auto f = text::Font::Create(spec);
  if (!f) return nullptr;
  return std::make_shared<FaceReelle>(std::move(f));
}

PoliceFactory FacesAAvanceFixe() {
  return [](const LogFont& lf) { return std::make_shared<FaceFixe>(lf); };
}

// A width of zero or less falls back to 640, where the scale is 1. Fonts already made keep their
// size.
void SetLargeurEcranPolices(int largeur) { g_largeur = largeur > 0 ? largeur : 640; }
int GetLargeurEcranPolices() { return g_largeur; }

// Texts reach CPolice as bytes, and this picks the code page that decodes them from a Windows
// character set number. Unlisted numbers, 0 and 1 among them, read as 1252.
unsigned CodePageDuCharset(uint8_t cs) {
  switch (cs) {
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
  }
}

// Both directions round to whole numbers at 96 units per inch: 10 points become 13 units, and 13
// units come back as 10 points.
int PointsEnUnites(int points) { return int(std::lround(points * 96.0 / 72.0)); }
int UnitesEnPoints(int hauteur) { return int(std::lround(std::abs(hauteur) * 72.0 / 96.0)); }

CPolice::CPolice() = default;

CPolice::CPolice(const CPolice& autre) { *this = autre; }

// A copy builds its own face from the description and starts with ratio 1 and the point-size flag,
// whatever the source had. A source without a face leaves the copy without one.
CPolice& CPolice::operator=(const CPolice& autre) {
  if (this == &autre) return *this;
  m_fRatio = 1.0f;
  m_nFlags = 2;
  face_.reset();
  if (autre.face_) Recreer(autre.m_logFont);
  return *this;
}

CPolice::~CPolice() = default;

bool CPolice::Recreer(const LogFont& lf) {
  // The new face is made before anything is replaced, so a failure leaves the current face,
  // description and metrics as they were.
  auto f = CreerFace(lf);
  if (!f) return false;
  face_ = std::move(f);
  m_logFont = lf;
  CalculerMetriques();
  return true;
}

bool CPolice::Creer(bool interface, const FaceEntry& face, int taillePoints, bool gras, bool italique, bool taillePoint) {
  // The old face goes first, so unlike in the setters a failed creation leaves this font without a
  // face.
  face_.reset();
  m_fRatio = face.ratio;
  m_nFlags = uint8_t((interface ? 1 : 0) | (taillePoint ? 2 : 0));
  LogFont lf;
  // A Windows LOGFONT holds 31 characters of face name and a terminating zero.
  lf.lfFaceName = face.nom.substr(0, 31);
  lf.lfCharSet = face.charset;
  lf.lfWeight = gras ? 700 : 400;
  lf.lfItalic = italique;
  lf.lfClipPrecision = CLIP_DFA_DISABLE;
  // Tenths of a point, scaled with the logical screen; the point-font creation turns them into
  // pixels at 96 per inch, so the pixel height does not depend on the real screen's density.
  const double dixiemes = taillePoints * 10.0 * GetLargeurEcranPolices() / 640.0 * m_fRatio;
  // 10 points with ratio 1 on a width of 1280 make 200 tenths, hence -27. The minus sign asks for
  // a character height, not a cell height.
  lf.lfHeight = -int(std::lround(dixiemes * 96.0 / 720.0));
  return Recreer(lf);
}

void CPolice::CalculerMetriques() {
  if (!face_) return;
  const text::Metrics& m = face_->GetMetrics();
  m_nAscent = m.ascent;
  m_nDescent = m.descent;
  m_nExternalLeading = m.externalLeading;
  // A negative height is already the character height; otherwise the internal leading is taken off
  // the cell height, so both kinds give a comparable size in tenths of a point.
  const int hauteurAbs = m_logFont.lfHeight < 0 ? -m_logFont.lfHeight : m.height - m.internalLeading;
  m_nTaille = int(std::lround(hauteurAbs * 72.0 / 96.0 * 10.0));
  m_nCharset = face_->GetCharset();
}

bool CPolice::SetHauteur(int hauteur) {
  LogFont lf = m_logFont;
  lf.lfHeight = hauteur;
  lf.lfWidth = 0;
  return Recreer(lf) && GetHauteur() == hauteur;
}

bool CPolice::SetCharset(uint8_t charset) {
  LogFont lf = m_logFont;
  lf.lfCharSet = charset;
  // The font system may answer with another character set. The new face stays in place even when
  // this returns false; SetHauteur works the same way.
  return Recreer(lf) && m_nCharset == charset;
}

bool CPolice::SetNom(const std::string& nom) {
  LogFont lf = m_logFont;
  lf.lfFaceName = nom.substr(0, 31);
  // The new name comes with the default character set, so later texts are decoded as 1252 until
  // SetCharset is called.
  lf.lfCharSet = 1;
  lf.lfClipPrecision = CLIP_EMBEDDED;
  return Recreer(lf);
}

// The requested size is returned on every path, so the result does not tell whether the font
// changed.
int CPolice::SetTaille(int taillePoints, bool echelle) {
  if (!IsTaillePoint()) return taillePoints;
  double voulue = taillePoints * 10.0 * m_fRatio;
  if (echelle) voulue = voulue * GetLargeurEcranPolices() / 640.0;
  const int dixiemes = int(std::lround(voulue));
  // 9 points with ratio 1 on a width of 640 make 90 tenths and 12 pixels, which measure as 90
  // again, so a repeated call creates no font.
  if (dixiemes != m_nTaille) {
    LogFont lf = m_logFont;
    lf.lfHeight = -int(std::lround(dixiemes * 96.0 / 720.0));
    lf.lfWidth = 0;
    Recreer(lf);
  }
  return taillePoints;
}

bool CPolice::SetOrientation(int angle) {
  // Fonts built without the point-size flag, like those of the table, refuse the change; SetGras
  // keeps the same rule.
  if (!IsTaillePoint()) return false;
  LogFont lf = m_logFont;
  lf.lfEscapement = lf.lfOrientation = angle;
  return Recreer(lf);
}

bool CPolice::SetGras(bool gras) {
  if (!IsTaillePoint()) return false;
  LogFont lf = m_logFont;
  lf.lfWeight = gras ? 700 : 400;
  return Recreer(lf);
}

int CPolice::Largeur(const std::string& texte, int espacement) const {
  if (!face_ || texte.empty()) return 0;
  // The character set asked for decodes the bytes, not the one obtained, so a substituted font
  // does not change how the text is read.
  return face_->Largeur(base::ToUtf16(CodePageDuCharset(m_logFont.lfCharSet), texte), espacement);
}

void CPolice::Dessiner(gfx::Canvas& dc, int x, int y, const std::string& texte, int espacement, gfx::Color couleur,
                       bool opaque, gfx::Color fond) const {
  if (!face_) return;
  face_->Dessiner(dc, x, y, base::ToUtf16(CodePageDuCharset(m_logFont.lfCharSet), texte), espacement, couleur, opaque,
                  fond);
}

namespace {
struct Ligne {
  // Chooses the set that fills the entry: interface language, second language, course language or
  // the "symbol" set.
  char langue;  // 'I', 'S', 'C', 'P'
  int slot, taille;
  bool gras, italique, interface;
};
const Ligne kTable[TablePolices::kNombre] = {
    {'I', 0, 10, false, false, true}, {'I', 1, 11, true, true, true},   {'I', 0, 7, true, false, true},
    {'I', 1, 13, true, false, true},  {'S', 1, 11, true, false, true},  {'I', 1, 14, true, false, true},
    {'I', 0, 11, true, false, true},  {'C', 1, 14, true, false, false}, {'C', 1, 13, true, false, false},
    {'C', 0, 10, false, false, false}, {'I', 0, 10, false, false, true}, {'I', 0, 10, false, false, true},
    {'C', 0, 11, false, false, false}, {'C', 0, 11, true, false, false}, {'C', 2, 10, false, false, false},
    {'P', 4, 13, true, false, true}};
}  // namespace

void TablePolices::Remplir(int i, const JeuPolices& jeu, int slot, int taille, bool gras, bool italique, bool interface) {
  m_polices[i].Creer(interface, jeu.faces[slot], taille, gras, italique, false);
}

void TablePolices::InitialiserInterface(int langueInterface, int langueSeconde) {
  InstallFont& inst = TheInstallFont();
  // The sets are copied because a later request for the same code can rebuild the cached one
  // behind a reference.
  const JeuPolices jeuI = inst.GetJeuPolicesLangue(langueInterface);
  const JeuPolices jeuS = inst.GetJeuPolicesLangue(langueSeconde);
  const JeuPolices jeuP = inst.GetJeuPolices("symbol");
  for (int i = 0; i < kNombre; ++i) {
    const Ligne& l = kTable[i];
    // Course entries are left alone here and are the only ones InitialiserCours fills, so either
    // half can be redone without touching the other.
    if (l.langue == 'C') continue;
    const JeuPolices& jeu = l.langue == 'I' ? jeuI : l.langue == 'S' ? jeuS : jeuP;
    Remplir(i, jeu, l.slot, l.taille, l.gras, l.italique, l.interface);
  }
}

void TablePolices::InitialiserCours(int langueCours) {
  const JeuPolices jeu = TheInstallFont().GetJeuPolicesLangue(langueCours);
  for (int i = 0; i < kNombre; ++i) {
    const Ligne& l = kTable[i];
    if (l.langue == 'C') Remplir(i, jeu, l.slot, l.taille, l.gras, l.italique, l.interface);
  }
}

TablePolices& TheTablePolices() {
  static TablePolices table;
  return table;
}
