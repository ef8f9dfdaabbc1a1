#pragma once
// `CVueGrammaire`, the second page of the reference book. Contents: the titles of the course's
// grammar items, six a page, twelve a spread, with page counters under the pages. An item: page by
// page, its picture and title on the left page, its rich text in a read-only box on the right one
// and an optional spoken commentary; each page stays for its display time (and at least until its
// sound ends) and the item then turns to the next page by itself. A click stops or resumes the
// timing. Titles and texts come in the learner's language while the book shows translations.
#include <cstdint>
#include <memory>
#include <string>

#include "screens/fonts/Police.h"
#include "screens/richtext/FenRtf.h"
#include "screens/vue/VueSprite.h"

class CSound;
class CVueGramDico;

class CVueGrammaire : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueGrammaire)
 public:
  static constexpr unsigned kTexteTitre = 5059, kTexteEnCours = 5150, kTexteRetourPage1 = 5152,
                            kTexteSommaire = 5154;
  static constexpr int kTimer = 1;
  static constexpr int kStatut = 2120;
  static constexpr int kCommandeSommaire = 16, kCommandePage1 = 19;
  static constexpr int kTitresParPage = 6;

  CVueGrammaire();
  ~CVueGrammaire() override;

  void Serialize(archive::Archive& ar) override;
  bool Activer() override;
  void PreCharger(CStorage& stockage) override;
  void PostCharger(CStorage& stockage) override { (void)stockage; }
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Demarrer() override;
  bool Arreter() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  bool IsTraduisible() override;
  bool IsTraductionVisible() override;
  void SetTraductionVisible(bool visible) override;
  void SetContexte(CContexte* contexte) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;
  std::string GetTitre() override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // The title of item `item` (from 1): in the learner's language while translations show or when
  // `traductionSeule`, else in the interface language; otherwise empty falls back to "Title_".
  std::string GetTitreItem(int item, bool traductionSeule);
  void Afficher(bool demarrer);
  void PageSuivante();
  void PagePrecedente();
  void OuvrirItem(int item);

  int GetMode() const { return m_nMode; }
  int GetItem() const { return m_nItem; }
  int GetPage() const { return m_nPage; }
  int GetNombrePages() const { return m_nNbPages; }
  int GetDureeAffichage() const { return m_nDuree; }
  bool IsArrete() const { return m_bArrete; }
  const CSound* GetSon() const { return m_pSon.get(); }
  CFenRtf& GetBoiteTexte() { return m_rtf; }
  CSprite* GetImage() const { return m_pImage; }
  // The text window with context number `n` (an item number in the contents), null when none.
  CFenTexte* GetFenetre(int n) const;
  CFenTexte* GetFenetreId(ui::UINT id) const;
  static gfx::Size TailleTexteGrammaire();

  // The rule across the left page of an item (view coordinates).
  gfx::Rect TraitDePage() const;

 protected:
  void OnTimer(ui::UINT id) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  CVueGramDico* Livre() const;
  gfx::Rect ZoneGauche() const;
  gfx::Rect ZoneDroite() const;
  std::string DossierItem() const;
  std::string FichierIni() const;
  std::string Fichier(const std::string& nom) const;
  void AfficherListe();
  void AfficherPageItem();
  void LancerTimer(int ms);
  void OublierSurvol();
  std::string NumeroPage() const;

  int32_t m_nMode = 0;
  int32_t m_nItem = 0;
  int32_t m_nPage = 1;
  int32_t m_nNbItems = 0;
  int32_t m_nNbPages = 0;
  int32_t m_nDuree = 0;
  bool m_bArrete = true;
  std::unique_ptr<CSound> m_pSon;
  int m_nItemMenu = 0;
  CFenTexte* m_pSurvol = nullptr;
  CSprite* m_pImage = nullptr;
  CFenRtf m_rtf;
  CPolice m_policeStatut;
};
