#pragma once
// Layout of a text in a rectangle: words cut by the rules of the script, lines broken (with the
// Japanese and Chinese characters that may not start or end a line), the font shrunk when the text
// must fit, lines aligned, justified and placed, drawing, and the word under a point. Gap words
// (runs of underscores) stand for the controls an exercise puts in the sentence.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "screens/fonts/Police.h"

class CTexte {
 public:
  struct CLigne {
    struct CMot {
      std::string texte;
      int x = 0;
      int largeur = 0;
      int numero = -1;  // -1: blanks, punctuation, digits, line ends
      uint8_t marque = 0;
    };
    std::vector<CMot> mots;
    int haut = 0;
  };

  static constexpr gfx::Color kAucuneCouleur = 0xFF000000u;
  // The smallest font height the fitting goes down to.
  static constexpr int kHauteurMinimale = 4;

  CTexte();
  virtual ~CTexte();

  bool SetMiseEnPage(int largeur, int hauteur, bool parCaractere, int alignement, bool centrerVerticalement,
                     bool plusieursLignes);
  void SetPolice(const CPolice& police);
  // Lays the text out; answers (width, height) of what was laid out.
  gfx::Size Composer(const std::string& texte, const CPolice* police, int contexte, bool ajuster,
                     const std::vector<std::string>* listeMots = nullptr);
  void Vider();
  void Dessiner(gfx::Canvas& dc, int x, int y);
  std::pair<int, int> MotSousPoint(int x, int y) const;
  std::string GetMot(int mot, int ligne);
  gfx::Rect GetPositionMot(int mot, int ligne) const;
  int GetRectMot(int n, gfx::Rect& rect) const;

  void SetCouleurs(gfx::Color texte, gfx::Color fond, gfx::Color marque) {
    m_couleurTexte = texte;
    m_couleurFond = fond;
    m_couleurMarque = marque;
  }
  void SetEspacement(int e) { m_nEspacement = e; }
  void SetMarges(int gauche, int droite, int haut, int bas) { m_nMargeG = gauche, m_nMargeD = droite, m_nMargeH = haut, m_nMargeB = bas; }
  void MarquerMot(int mot, int ligne, bool marque);
  void SetSelection(int mot, int ligne) { m_nMotSel = mot, m_nLigneSel = ligne; }
  std::pair<int, int> GetSelection() const { return {m_nMotSel, m_nLigneSel}; }

  const std::vector<CLigne>& GetLignes() const { return m_lignes; }
  const std::vector<std::pair<int, int>>& GetTrous() const { return m_trous; }
  const CPolice& GetPolice() const { return m_police; }
  // The code page of the laid-out text, from its font's character set.
  unsigned GetCodePage() const { return m_nCodePage; }
  int GetHauteurPolice() const { return m_nHauteurPolice; }
  int GetContexte() const { return m_nContexte; }
  bool IsModeTrous() const { return m_nFlags & 2; }
  int GetLargeur() const { return m_nLargeur; }
  int GetHauteur() const { return m_nHauteur; }

 private:
  using Mots = std::vector<CLigne::CMot>;
  void PrendrePolice(const CPolice& p);
  Mots Decouper(const std::string& texte) const;
  void MarquerTrous(Mots& mots) const;
  // Measures every word; with `ajuster`, answers the index of the widest word that does not fit
  // (-1 when all fit). Without it, cuts such words.
  int Mesurer(Mots& mots, bool ajuster) const;
  void Couper(Mots& mots) const;
  void Casser(const Mots& mots);
  bool VerifierHauteur(bool ajuster);
  void Aligner();
  void Placer();
  bool Reduire();
  bool EstBlanc(const CLigne::CMot& m) const { return m.texte == " "; }
  bool EstRetour(const CLigne::CMot& m) const { return m.texte == "\n"; }
  unsigned Code(const std::string& s, size_t pos) const;
  bool CommenceParNonFin(const CLigne::CMot& m) const;
  bool CommenceParNonDebut(const CLigne::CMot& m) const;
  int LargeurDisponible() const { return m_nLargeur - m_nMargeG - m_nMargeD; }
  int HauteurDisponible() const { return m_nHauteur - m_nMargeH - m_nMargeB; }

  std::vector<CLigne> m_lignes;
  std::vector<std::string> m_listeMots;
  std::vector<std::pair<int, int>> m_trous;  // {word in line, line}
  int m_nMotSel = -1;
  int m_nLigneSel = -1;
  int m_nAlignement = 0;
  uint8_t m_nFlags = 0;  // 1 centre vertically, 2 gap mode, 4 several lines
  int m_nContexte = 0;
  int m_nMargeG = 2, m_nMargeD = 2, m_nMargeH = 0, m_nMargeB = 0;
  int m_nEspacement = 0;
  int m_nLargeur = 1024;
  int m_nHauteur = 768;
  CPolice m_police;
  int m_nHauteurPolice = 0;
  int m_nExternalLeading = 0;
  uint8_t m_nCharset = 0;
  bool m_bDoubleOctet = false;
  bool m_bDroiteAGauche = false;
  unsigned m_nCodePage = 1252;
  gfx::Color m_couleurTexte = gfx::RGB(0, 0, 0);
  gfx::Color m_couleurFond = kAucuneCouleur;
  gfx::Color m_couleurMarque = gfx::RGB(0, 0, 0);
  bool m_bParCaractere = false;
};
