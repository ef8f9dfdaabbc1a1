#pragma once
// `CVueDico`, the third page of the reference book: the bilingual dictionary's entry for the
// glossary headword the learner chose, laid out in columns as tall as the book's left page and
// shown two columns (a spread) at a time, the left page then the right one; a single column
// stands on the right page. A word the dictionary does not know shows text 5200.
#include <cstdint>
#include <string>

#include "screens/fonts/Texte.h"
#include "screens/vue/VueSprite.h"

class CVueGramDico;

class CVueDico : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueDico)
 public:
  static constexpr unsigned kTexteTitre = 5060, kTexteInconnu = 5200;
  static constexpr unsigned kCommandeEcouter = 1550;

  CVueDico();
  ~CVueDico() override;

  void Serialize(archive::Archive& ar) override;
  void PreCharger(CStorage& stockage) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Demarrer() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void SetContexte(CContexte* contexte) override;
  CContexte* GetContexte() override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  std::string GetTitre() override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  void AfficherTraduction();
  void PlancheSuivante();
  void PlanchePrecedente();

  // The word looked up for a headword: without a leading "to " in an English course.
  static std::string MotCherche(const std::string& texte, int langueCours);
  // Columns of `lignes` lines of `hauteurLigne` pixels in a page `hauteurPage` high (one at least;
  // a line height of 0 or above the page takes one line per column).
  static int LignesParColonne(int hauteurPage, int hauteurLigne);
  static int NombreColonnes(int lignes, int parColonne);

  int GetForme() const { return m_nForme; }
  int GetPlanche() const { return m_nPlanche; }
  int GetNombreColonnes() const { return m_nColonnes; }
  int GetHauteurColonne() const { return m_nHauteurColonne; }
  int GetNombreLignes() const { return m_nLignes; }
  int GetLignesParColonne() const { return m_nLignesParColonne; }
  const std::string& GetTexteEntree() const { return m_texteEntree; }
  CFenTexte* GetFenetreInconnu() const { return m_pInconnu; }
  CFenTexte* GetFenetreTete() const { return m_pTete; }
  gfx::Rect GetZoneGauche() const;
  gfx::Rect GetZoneDroite() const;

 private:
  CVueGramDico* Livre() const;
  void ChoisirMot(CContexte* contexte);
  void BoutonsPage();
  int MotDeForme() const;

  int32_t m_nForme = -1;
  int32_t m_nPlanche = 0;
  int32_t m_nColonnes = 1;
  int32_t m_nHauteurColonne = 0;
  int m_nLignes = 0;
  int m_nLignesParColonne = 1;
  bool m_bEntree = false;
  std::string m_texteEntree;  // UTF-8, as the dictionary gave it
  CTexte m_texte;
  CPolice m_police;
  CFenTexte* m_pInconnu = nullptr;
  // The headword over the left page while the entry takes the right one only.
  CFenTexte* m_pTete = nullptr;
  CPolice m_policeTete;
};
