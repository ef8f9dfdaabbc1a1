#pragma once
// A text on a screen: a child window that lays its text out with a `CTexte` and draws it into the
// screen's back buffer. With word selection on, a click on a word selects it; the text windows of
// a screen form a `CListeFenTexte`, which keeps at most one selected word across its windows.
// A press posts WM_USER+21 and a double click WM_USER+22 to the owner with the window and the
// context number.
//
// Mouse: a press on a word makes it the pressed word and installs the thread's mouse hook (one
// process-wide slot), so that a release anywhere is seen: released over another window, the
// pressed word is forgotten. Presses, releases, moves and cursor requests go on to the screen in
// its client coordinates, and every mouse message is first relayed to the screen's tooltip. A
// right-button release is the context menu: the word under it becomes the selected word and
// WM_CONTEXTMENU goes on to the screen with this window and the display point.
//
// Word tooltips: with a context number above 255 the window is a tool of the screen's tooltip
// and answers WM_TOOLTIPTEXT with the glossary translation of the word under the cursor.
#include <memory>
#include <string>
#include <vector>

#include "coursedata/context/Contexte.h"
#include "screens/draw/FenFille.h"
#include "screens/fonts/Texte.h"

class CListeFenTexte;
class CStorage;

constexpr ui::UINT WM_FENTEXTE_CLIC = ui::WM_USER + 21;
constexpr ui::UINT WM_FENTEXTE_DBLCLIC = ui::WM_USER + 22;

class CFenTexte : public CFenFille {
 public:
  CFenTexte();
  ~CFenTexte() override;

  bool Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id, bool parCaractere, CListeFenTexte* groupe,
             int alignement, int centrageVertical, int bordure, int plusieursLignes);
  // The same with the font `police` of the font table (0-15; any other index is refused, false):
  // the window's text takes that font and its per-character flag (set for interface fonts).
  // Pass `false` or `true`, not 0 or 1, to the form above.
  bool Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id, int police, CListeFenTexte* groupe,
             int alignement, int centrageVertical, int bordure, int plusieursLignes);
  gfx::Size SetTexte(const std::string& texte, const CPolice* police, int contexte, bool ajuster,
                     const std::vector<std::string>* mots, bool invalider);
  bool SetVisible(bool visible);
  bool IsVisible() const { return m_bVisible; }
  void SetCouleurs(gfx::Color texte, gfx::Color fond);
  void Deselectionner(bool redessiner);
  void InvaliderMot(int mot, int ligne);
  void Effacer(bool invalider);
  // The place of the selected word (or of the whole text); none below 256 or when the word number
  // would not fit the word field. The caller deletes it.
  CContexte* CreerContexteMot();
  CPolice& GetPolice(CPolice& police) const;
  // A copy of the font the window uses now (after any reduction): same description, ratio 1.0.
  CPolice GetPolice() const;
  void SetSelectionMots(bool oui) { m_bSelection = oui; }
  bool IsSelectionMots() const { return m_bSelection; }
  // Off: the window ignores word clicks and drops its selected word.
  void SetInteractif(bool oui);

  // The texts of the layout's words in order, a blank where a line was broken at a blank.
  std::string GetTexteComplet() const;
  // The answer to the tooltip's request for `fenetre`: true with `texte` set to the translation of
  // the word under the cursor. A request for this window that finds none leaves `texte` empty.
  bool RepondreToolTip(std::string& texte, ui::Hwnd fenetre);
  bool IsOutilToolTip() const { return m_bOutil; }
  bool IsParCaractere() const { return m_bParCaractere; }

  bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) override;
  void Deplacer(int x, int y, int largeur, int hauteur) override;
  void DeplacerRect(int gauche, int haut, int droite, int bas) override;

  CTexte& GetTexte() { return m_texte; }
  const CTexte& GetTexte() const { return m_texte; }
  std::pair<int, int> GetMotPresse() const { return m_presse; }
  std::pair<int, int> GetMotSelectionne() const { return m_texte.GetSelection(); }
  int GetContexte() const { return m_nContexte; }
  CListeFenTexte* GetGroupe() const { return m_pGroupe; }
  void SetGroupe(CListeFenTexte* g) { m_pGroupe = g; }
  // The text window holding the mouse hook, or none.
  static CFenTexte* GetFenetreCrochet();

  bool PreTranslateMessage(ui::MSG* msg) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  void OnRButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  // `ecran`: display coordinates.
  virtual void OnContextMenu(ui::Window* fenetre, gfx::Point ecran);

 private:
  friend class CListeFenTexte;
  void Poster(ui::UINT msg);
  // The group's selected word (or this window's) dropped and redrawn; the group forgets it.
  void DeselectionnerGroupe();
  // `mot` becomes the group's selected word, the previous one dropped.
  void Choisir(std::pair<int, int> mot);
  void InvaliderEcran(const gfx::Rect& r);
  ui::Window* Ecran() const;
  // Sends a mouse message on to the screen, the point converted to its client area.
  void Transmettre(ui::UINT msg, ui::UINT flags, gfx::Point p);
  void InstallerCrochet();
  void RetirerOutil();

  CTexte m_texte;
  CListeFenTexte* m_pGroupe = nullptr;
  std::pair<int, int> m_presse{-1, -1};
  // Whether the pressed word was the selected one when it was pressed (the screen's own handling
  // of the press may drop the selection before the release).
  bool m_bPresseSelectionne = false;
  bool m_bOutil = false;  // registered with the screen's tooltip
  bool m_bVisible = true;
  bool m_bSelection = false;
  int m_nContexte = 0;
  bool m_bParCaractere = false;
  int m_nAlignement = 0;
  bool m_bCentrer = true;
  bool m_bPlusieurs = true;
};

// The text windows of a screen (owned) and the window holding the group's selected word.
class CListeFenTexte {
 public:
  CListeFenTexte() = default;
  virtual ~CListeFenTexte();
  CListeFenTexte(const CListeFenTexte&) = delete;
  CListeFenTexte& operator=(const CListeFenTexte&) = delete;

  CFenTexte* CreerFenTexte(const gfx::Rect& r, ui::UINT id, ui::Window* parent, bool parCaractere, int alignement,
                           int centrageVertical, int bordure, int plusieursLignes);
  // With the font `police` of the font table (0-15); none for any other index.
  CFenTexte* CreerFenTexte(const gfx::Rect& r, ui::UINT id, ui::Window* parent, int police, int alignement,
                           int centrageVertical, int bordure, int plusieursLignes);
  // Makes a window for each record "Texte1", "Texte2", ... of the skin storage until the first
  // missing one. False when there is no record 1 or a record cannot be read (`erreur` says which).
  bool Charger(ui::Window* ecran, const CStorage& stockage, std::string* erreur = nullptr);
  void Ajouter(CFenTexte* f);  // at the head
  void Retirer(CFenTexte* f);  // without deleting
  void Supprimer(CFenTexte* f);
  void SupprimerId(ui::UINT id);
  void SupprimerTout();
  void Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image);
  CFenTexte* GetFenTexteSousCurseur() const;
  CFenTexte* GetSelection() const { return m_pSelection; }
  void SetSelection(CFenTexte* f) { m_pSelection = f; }
  const std::vector<CFenTexte*>& GetFenetres() const { return m_fenetres; }

 private:
  std::vector<CFenTexte*> m_fenetres;  // head first
  CFenTexte* m_pSelection = nullptr;
};

// The sentence (from 1) of the numbered word `numero` (from 0) of `texte`: the text is cut at line
// feeds and each sentence laid out alone in `police` to count its numbered words. `motsAvant`
// gets the numbered words of the sentences before it. 0 when the text has no such word.
int PhraseDuMot(const std::string& texte, int numero, const CPolice& police, int* motsAvant);
