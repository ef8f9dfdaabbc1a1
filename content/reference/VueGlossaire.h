#pragma once
// `CVueGlossaire`, the first page of the reference book: the course glossary as a dictionary of
// headwords by letter. A row of letter buttons chooses the letter; its entries (headword and
// complement, and the translation beside them when the book shows translations) are cut into
// pages that the book's page buttons turn; a click selects an entry and speaks its word.
//
// Entry text windows carry the context number (form + 1), their translations (form + 1 +
// `kBaseTraduction`): the two ranges never meet, whatever the number of forms.
#include <cstdint>
#include <vector>

#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

class CVueGramDico;

class CVueGlossaire : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueGlossaire)
 public:
  static constexpr int kPremiereLettre = 1500, kNombreLettresMax = 50;
  static constexpr int kZoneLettres = 1492;
  static constexpr int kBaseTraduction = 1 << 20;
  static constexpr unsigned kTexteTitre = 5003;

  CVueGlossaire();
  ~CVueGlossaire() override;

  void Serialize(archive::Archive& ar) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PreCharger(CStorage& stockage) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Arreter() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void SetContexte(CContexte* contexte) override;
  CContexte* GetContexte() override;
  bool IsTraduisible() override;
  std::string GetTitre() override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  void OnLettre(int lettre);
  void PageSuivante();
  void PagePrecedente();
  // A click on text window `fenetre` with context number `mot` (0: nothing).
  void OnClicTexte(CFenTexte* fenetre, int mot);

  int GetLettre() const { return m_nLettre; }
  int GetPage() const { return m_nPage; }
  int GetNombrePages() const { return int(m_debuts.size()); }
  int GetSelection() const { return m_nSelection; }
  const std::vector<int>& GetDebuts() const { return m_debuts; }
  const std::vector<int>& GetFins() const { return m_fins; }
  int GetHauteurEntete() const { return m_nHauteurEntete; }
  // The text window of an entry (or its translation) shown now, null when not on the page.
  CFenTexte* GetFenetreEntree(int forme) const;
  CFenTexte* GetFenetreTraduction(int forme) const;
  CFenTexte* GetCompteur() const { return m_pCompteur; }
  // Entry and translation areas in page coordinates.
  gfx::Rect GetZoneEntrees() const;
  gfx::Rect GetZoneTraductions() const;

 protected:
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  CVueGramDico* Livre() const;
  bool TraductionsMontrees();
  // The entry and translation fonts of the table, at least at the look's sizes.
  void PreparerPolices();
  void Paginer();
  void AfficherPage();
  void ChangerLettre(int lettre, bool derniere);
  void OublierSurvol();
  void Colorer(CFenTexte* f, bool selection, bool survol);
  // First and last form of a letter, both held to the forms that exist (last < first: none).
  std::pair<int, int> Formes(int lettre) const;

  int32_t m_nLettre = 0;
  int32_t m_nPage = 0;
  int32_t m_nSelection = -1;
  std::vector<int> m_debuts, m_fins;
  int m_nHauteurEntete = 25;
  CFenTexte* m_pSurvolEntree = nullptr;
  CFenTexte* m_pSurvolTraduction = nullptr;
  CFenTexte* m_pCompteur = nullptr;
  bool m_bSonClic = true;
  int m_nLettresChargees = 0;
  CPolice m_policeBouton, m_policeLettre, m_policeEntree, m_policeTraduction;
};
