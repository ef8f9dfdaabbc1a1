#pragma once
// A font of the screens and the table of the sixteen shared fonts.
//
// `CPolice` keeps the logical description of its font (`LogFont`) and the metrics of the font it
// got. Its pixel size follows the logical screen width, so a screen made for 640 pixels looks the
// same at 1024. The face behind it is a `PoliceFace`: normally a real font of platform/text; tests
// install a factory of fixed-advance faces so layouts can be checked to the pixel.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/text/Font.h"
#include "screens/fonts/InstallFont.h"

struct LogFont {
  int lfHeight = 0;  // < 0 em height, > 0 cell height, in pixels
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = 400;
  bool lfItalic = false;
  uint8_t lfCharSet = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;
};

constexpr uint8_t CLIP_DFA_DISABLE = 0x40;
constexpr uint8_t CLIP_EMBEDDED = 0x80;

// What a font can do for the screens: its metrics, the width of a text, and drawing it.
class PoliceFace {
 public:
  virtual ~PoliceFace() = default;
  virtual const text::Metrics& GetMetrics() const = 0;
  virtual uint8_t GetCharset() const = 0;
  virtual int Largeur(const std::u16string& s, int espacement) const = 0;
  virtual void Dessiner(gfx::Canvas& dc, int x, int y, const std::u16string& s, int espacement, gfx::Color texte,
                        bool opaque, gfx::Color fond) const = 0;
  // The font of the text library behind the face, when there is one (its shaping and bidi).
  virtual std::shared_ptr<const text::Font> GetFontTexte() const { return nullptr; }
};

using PoliceFactory = std::function<std::shared_ptr<PoliceFace>(const LogFont&)>;
// Installs the factory that makes faces (none: the real fonts). Tests use FacesAAvanceFixe.
void SetPoliceFactory(PoliceFactory factory);
std::shared_ptr<PoliceFace> CreerFace(const LogFont& lf);
// Faces whose every character is `hauteur / 2` pixels wide (cell height = |lfHeight|, ascent 4/5 of
// it, no leading) and that draw each character as a filled box: layout tests count pixels with it.
PoliceFactory FacesAAvanceFixe();

// The logical screen width that font sizes follow (the display set's), 640 by default.
void SetLargeurEcranPolices(int largeur);
int GetLargeurEcranPolices();
// The code page of an old character set number (0 -> 1252, 128 -> 932, ...).
unsigned CodePageDuCharset(uint8_t charset);

class CPolice {
 public:
  CPolice();
  // A point-size copy of another font: same description, ratio 1.0.
  CPolice(const CPolice& autre);
  CPolice& operator=(const CPolice& autre);
  virtual ~CPolice();

  bool Creer(bool interface, const FaceEntry& face, int taillePoints, bool gras, bool italique, bool taillePoint);
  void CalculerMetriques();
  bool SetHauteur(int hauteur);
  bool SetCharset(uint8_t charset);
  bool SetNom(const std::string& nom);
  int SetTaille(int taillePoints, bool echelle);
  bool SetOrientation(int angle);
  bool SetGras(bool gras);

  bool IsValide() const { return face_ != nullptr; }
  const LogFont& GetLogFont() const { return m_logFont; }
  const PoliceFace* GetFace() const { return face_.get(); }
  std::shared_ptr<const PoliceFace> GetFacePartagee() const { return face_; }
  uint8_t GetCharset() const { return m_nCharset; }
  int GetAscent() const { return m_nAscent; }
  int GetDescent() const { return m_nDescent; }
  int GetHauteur() const { return m_nAscent + m_nDescent; }
  int GetExternalLeading() const { return m_nExternalLeading; }
  int GetTaille() const { return m_nTaille; }  // tenths of a point
  float GetRatio() const { return m_fRatio; }
  bool IsInterface() const { return m_nFlags & 1; }
  bool IsTaillePoint() const { return m_nFlags & 2; }

  // Width of a code-page text (converted with the font's code page).
  int Largeur(const std::string& texte, int espacement = 0) const;
  void Dessiner(gfx::Canvas& dc, int x, int y, const std::string& texte, int espacement, gfx::Color couleur,
                bool opaque = false, gfx::Color fond = gfx::RGB(255, 255, 255)) const;

 private:
  bool Recreer(const LogFont& lf);

  std::shared_ptr<PoliceFace> face_;
  LogFont m_logFont;
  uint8_t m_nCharset = 0;
  int m_nAscent = 0;
  int m_nExternalLeading = 0;
  int m_nDescent = 0;
  int m_nTaille = 0;
  float m_fRatio = 1.0f;
  uint8_t m_nFlags = 2;
};

int PointsEnUnites(int points);
int UnitesEnPoints(int hauteur);

class TablePolices {
 public:
  static constexpr int kNombre = 16;
  void InitialiserInterface(int langueInterface, int langueSeconde);
  void InitialiserCours(int langueCours);
  CPolice& operator[](int i) { return m_polices[(i >= 0 && i < kNombre) ? i : 0]; }
  CPolice& Get(int i) { return (*this)[i]; }

 private:
  void Remplir(int i, const JeuPolices& jeu, int slot, int taille, bool gras, bool italique, bool interface);
  CPolice m_polices[kNombre];
};

TablePolices& TheTablePolices();
