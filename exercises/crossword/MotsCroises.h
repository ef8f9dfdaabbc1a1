#pragma once
// `FenMotsCroises`: the crossword window of the crossword page. It builds a square grid from the
// glossary's headwords, draws it, lets the learner pick words (mouse, arrows, Home, End) and type
// letters, and checks them against the solution.
//
// Model. A side of n cells; every grid is (n + 1) x (n + 1), indexed (column x, row y), the last
// column and row staying black. The solution holds 1 for a black cell, else the letter; the answer
// holds 1, a blank for an empty letter cell, or the letter typed; each cell knows its across and
// down word numbers (a word's number is its index in the placed words). Letters are Windows-1252
// capitals. Drawing: a 4-pixel frame, then cells of the fitted size.
//
// Talking to the page: the current word is announced by posting WM_USER + 10 to the parent (wParam
// the address of the word's clue string, which lives as long as the grid; lParam its glossary
// index); a grid that the learner completes sends the solution command (WM_COMMAND 1292) to the
// parent.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/ui/Window.h"
#include "tracking/events/Matrice.h"

class CContexte;
class CGlossaire;
class CPolice;

struct Definition {
  int32_t horizontal = -1;  // across word number, -1 none
  int32_t vertical = -1;    // down word number
};

// One word of the crossword.
struct MotCroise {
  std::string texte;       // upper case
  std::string definition;  // the clue
  bool horizontal = false;
  int32_t ligne = 0;       // row of an across word, column of a down word
  int32_t debut = 0;       // first column of an across word, first row of a down word
  int32_t indexGlossaire = 0;
};

class FenMotsCroises : public ui::Window, public archive::Object {
 public:
  static constexpr ui::UINT WM_MOT_COURANT = ui::WM_USER + 10;
  static constexpr ui::UINT kCommandeSolution = 1292;
  static constexpr ui::UINT kIdControle = 3052;
  static constexpr char kNoir = 1;
  static constexpr int kMarge = 4;

  FenMotsCroises();
  ~FenMotsCroises() override;

  // Creates the visible child window (id 3052, text "Mots-Croisés").
  bool Creer(ui::Window* parent);

  // Seeds the generator, works out the refused characters, generates unless the grid was read from
  // an archive, then announces the current word.
  void Initialiser(int cote, const std::string& lettres, uint32_t graine, bool sonSeul);
  // Takes the font, fits the cells to it and centres the window in `zone` (parent coordinates).
  void Ajuster(const gfx::Rect& zone, const CPolice* police);
  bool Verifier();
  bool AfficherSolution();
  double GetScore() const;
  void CopierSolution(Matrice<char>& grille) const { grille = m_solution; }
  void CopierReponse(Matrice<char>& grille) const { grille = m_reponse; }
  // Null unless the solution is shown; else a new place (the caller owns it) naming the glossary
  // word that spells the current word's headword.
  CContexte* GetContexte() const;

  void Serialize(archive::Archive& ar) override;
  bool PreTranslateMessage(ui::MSG* msg) override;

  // What the page sets before Initialiser: the glossary (the program's one by default) and the
  // course language's table index (none by default).
  void SetGlossaire(CGlossaire* g) { m_pGlossaire = g; }
  void SetLangueCours(int langue) { m_nLangueCours = langue; }

  // State, read by the page and the tests.
  int GetCote() const { return m_nColonnes; }
  int GetLargeurCase() const { return m_nLargeurCase; }
  int GetHauteurCase() const { return m_nHauteurCase; }
  const std::string& GetRefuses() const { return m_strRefuses; }
  const Matrice<char>& GetSolution() const { return m_solution; }
  const Matrice<char>& GetReponse() const { return m_reponse; }
  const Matrice<Definition>& GetDefinitions() const { return m_definitions; }
  const Matrice<unsigned>& GetCouleurs() const { return m_couleurs; }
  const std::vector<MotCroise>& GetMots() const { return m_mots; }
  int GetMotCourant() const { return m_nMotCourant; }
  bool IsHorizontalCourant() const { return m_bHorizontalCourant; }
  gfx::Point GetCurseur() const { return {m_nCurseurX, m_nCurseurY}; }
  const gfx::Rect& GetRectCourant() const { return m_rectCourant; }
  bool IsSolutionAffichee() const { return m_nSolutionAffichee != 0; }
  bool IsCharge() const { return m_bCharge; }
  int GetPlusLong() const { return m_nPlusLong; }

  // The steps the window's messages run, public so the page can drive them too.
  // Picks the cell under a window point with a preferred direction; false asks for a retry with
  // the other direction.
  bool Choisir(gfx::Point p, bool horizontal);
  void Taper(int c, int repetitions, int pas, bool tester);

 protected:
  void OnPaint() override;
  bool OnEraseBkgnd(gfx::Canvas& dc) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  // The window has no double clicks: a quick second press is a press.
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override { OnLButtonDown(flags, p); }
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnCaptureChanged(ui::Window* next) override;

 private:
  void Generer(bool sonSeul);
  bool Placer(int ligne, bool horizontal, int mode);
  void Colorer();
  bool IsComplet() const;
  bool IsRefuse(int c) const;
  bool DansGrille(int x, int y) const { return x >= 0 && y >= 0 && x < m_nColonnes && y < m_nLignes; }
  bool IsCaseLettre(int x, int y) const { return DansGrille(x, y) && m_solution(x, y) != kNoir; }
  void Annoncer();
  void ChoisirCase(int x, int y);
  gfx::Rect RectMot(const MotCroise& m) const;
  gfx::Rect RectCase(int x, int y) const;
  void InvaliderCase(int x, int y);
  void InvaliderCases(const gfx::Rect& cases);
  void Dessiner(gfx::Canvas& dc);
  void Redimensionner(int d1, int d2);
  // Holds the hand cursor while the pointer is over a letter cell, or releases it.
  void CurseurTenu(bool tenu);

  int32_t m_nColonnes = 0, m_nLignes = 0;
  int32_t m_nLargeurCase = 0, m_nHauteurCase = 0;
  int32_t m_nLongueurMin = 3;
  std::string m_strRefuses;
  Matrice<char> m_solution;
  Matrice<Definition> m_definitions;
  Matrice<char> m_reponse;
  Matrice<unsigned> m_couleurs;
  std::vector<uint8_t> m_candidatsLibres;
  std::vector<MotCroise> m_mots;
  std::vector<MotCroise> m_candidats;
  const CPolice* m_pPolice = nullptr;
  int32_t m_nAscent = 0, m_nLargeurMoyenne = 0;
  int32_t m_nPlusLong = 0;
  gfx::Rect m_rectCourant;
  bool m_bHorizontalCourant = true;
  int32_t m_nMotCourant = -1;
  int32_t m_nCurseurX = 0, m_nCurseurY = 0;
  int32_t m_nSolutionAffichee = 0;
  bool m_bCharge = false;

  CGlossaire* m_pGlossaire = nullptr;
  int m_nLangueCours = -1;
  bool m_bCurseurTenu = false;
};
