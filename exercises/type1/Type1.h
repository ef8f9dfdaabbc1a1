#pragma once
// CType1: the matching page. Sources in the left column (1301) in file order, destinations in the
// right one (1302) shuffled; the learner drags a link from a source's dot to a destination's dot
// (or the other way). When every source with a partner is linked the page judges the links: all
// right ends the exercise, otherwise the texts show green and red until the next press.
// Sources without a destination are never required; an exercise without sources or destinations
// is refused. Register it with CExercice::SetClassePage(1, VLS_RUNTIME_CLASS(CType1)).
#include <string>
#include <vector>

#include "exercises/page/TypeBase.h"
#include "screens/fonts/Police.h"

// One text of either column.
struct CMembreAssociation {
  int32_t partenaire = -1;  // the right partner in the other column
  int32_t lien = -1;        // the member linked now
  std::string texte;
  gfx::Point ancre;
  gfx::Rect rectTexte, rectTouche;
  gfx::Color couleur = gfx::PALETTERGB(0, 0, 0);
};

class CType1 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType1)
 public:
  static constexpr int kZoneGauche = 1301, kZoneDroite = 1302, kSource0 = 1303, kDestination0 = 1315;
  static constexpr int kMaxMembres = 12;

  int GetType() const override { return 1; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override;
  void CheckAnswer() override;
  void ShowSolution() override;
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void Serialize(archive::Archive& ar) override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Arreter() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;

  // The learner's actions in page coordinates (the mouse handlers call them; so do the tests).
  void Presser(gfx::Point p);
  void Deplacer(gfx::Point p);
  void Relacher(gfx::Point p);

  const std::vector<CMembreAssociation>& GetSources() const { return m_sources; }
  const std::vector<CMembreAssociation>& GetDestinations() const { return m_destinations; }
  int GetNbLiens() const { return m_nLiens; }
  int GetNbFaux() const { return m_nFaux; }
  bool GetMarques() const { return m_bMarques; }
  bool IsOppose() const { return m_bOppose; }
  const gfx::Rect& GetZoneJeu() const { return m_zoneJeu; }
  const CPolice& GetPolice() const { return m_police; }
  // Whether `p` picks member `m`.
  static bool Touche(const CMembreAssociation& m, gfx::Point p);

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  std::vector<CMembreAssociation>& Colonne(int cote) { return cote == 1 ? m_sources : m_destinations; }
  int Cote(gfx::Point p) const;
  int MembreSous(int cote, gfx::Point p);
  void Delier(int source);
  void Lier(int source, int destination);
  void Colorer(CMembreAssociation& m, gfx::Color c);
  void RepeindreLiens();
  void FinTire();
  void FinSurvol();
  // The hand over a member while no drag runs; released by the page alone, and only when held.
  void MainTenue(bool tenue);
  bool ToutesLiees(bool justes) const;
  void Fin();

  gfx::Point m_debutTire, m_pointTire;
  int32_t m_nSourceTire = -1;
  int32_t m_nCoteTire = 0;
  gfx::Rect m_zoneJeu;
  bool m_bOppose = false;
  CPolice m_police;
  gfx::Rect m_zoneGauche, m_zoneDroite;
  std::vector<CMembreAssociation> m_sources, m_destinations;
  int32_t m_nFaux = 0, m_nLiens = 0;
  CMembreAssociation* m_pSurvol = nullptr;
  bool m_bMarques = false;
  bool m_bMain = false;
  int m_nLargeurEcran = 1024;
};
