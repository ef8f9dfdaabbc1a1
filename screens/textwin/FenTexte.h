#pragma once
// A text on a screen: a child window that lays its text out with a `CTexte` and draws it into the
// screen's back buffer. With word selection on, a click on a word selects it; the text windows of
// a screen form a `CListeFenTexte`, which keeps at most one selected word across its windows.
// A press posts WM_USER+21 and a double click WM_USER+22 to the owner with the window and the
// context number.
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
  void SetSelectionMots(bool oui) { m_bSelection = oui; }
  bool IsSelectionMots() const { return m_bSelection; }
  // Off: the window ignores word clicks and drops its selected word.
  void SetInteractif(bool oui);

  bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) override;
  void Deplacer(int x, int y, int largeur, int hauteur) override;
  void DeplacerRect(int gauche, int haut, int droite, int bas) override;

  CTexte& GetTexte() { return m_texte; }
  std::pair<int, int> GetMotPresse() const { return m_presse; }
  std::pair<int, int> GetMotSelectionne() const { return m_texte.GetSelection(); }
  int GetContexte() const { return m_nContexte; }
  CListeFenTexte* GetGroupe() const { return m_pGroupe; }
  void SetGroupe(CListeFenTexte* g) { m_pGroupe = g; }

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;

 private:
  friend class CListeFenTexte;
  void Poster(ui::UINT msg);
  void Selectionner(std::pair<int, int> mot);
  void InvaliderEcran(const gfx::Rect& r);

  CTexte m_texte;
  CListeFenTexte* m_pGroupe = nullptr;
  std::pair<int, int> m_presse{-1, -1};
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
