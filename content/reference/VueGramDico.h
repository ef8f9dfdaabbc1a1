#pragma once
// `CVueGramDico`, the screen "GraDi": the course's reference book. Three vertical tabs and their
// pages: the glossary (`CVueGlossaire`), the grammar (`CVueGrammaire`) and the bilingual dictionary
// (`CVueDico`). The tab labels are written downwards in a bold copy of font 0, made smaller point
// by point until the three fit their rectangles (never below `kTailleMinimale` points). Empty
// tabs are disabled; without a dictionary its tab is removed and the grammar tab closes the row.
// The book's page buttons (2110, 2111) and the keys Page Down / Page Up (51, 50) turn the current
// page; the letter, listen and menu commands of the pages are passed to the current page.
#include "screens/fonts/Police.h"
#include "screens/tabs/VueAOnglet.h"

class CVueGramDico : public CVueAOnglet {
  VLS_DECLARE_DYNCREATE(CVueGramDico)
 public:
  static constexpr unsigned kCommande = 3789;  // the main window's command that opens the book
  static constexpr int kOngletGlossaire = 2100, kOngletGrammaire = 2101, kOngletDico = 2102;
  static constexpr int kPageSuivante = 2110, kPagePrecedente = 2111;
  static constexpr int kToucheSuivante = 51, kTouchePrecedente = 50;
  static constexpr int kLabelGlossaire = 2113, kLabelDico = 2114, kLabelGrammaire = 2115;
  static constexpr int kRectGauche = 2116, kRectDroite = 2117;
  static constexpr int kTailleMinimale = 4;

  CVueGramDico();
  ~CVueGramDico() override;

  int CreerPage(int n) override;
  void SetContexte(CContexte* contexte) override;
  void PostCharger(CStorage& stockage) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  // The glossary page's place, null when that page does not exist.
  CContexte* GetContexteGlossaire();
  // The two book pages, in the book's coordinates.
  const gfx::Rect& GetRectGauche() const { return m_rectGauche; }
  const gfx::Rect& GetRectDroite() const { return m_rectDroite; }
  // The band under the two pages (their page counters and status lines), in the book's
  // coordinates; invalidated whenever a page is rebuilt.
  gfx::Rect GetBandeSousPages() const;
  // A page button of the book enabled or disabled.
  void ActiverBoutonPage(int id, bool actif);
  const CPolice& GetPoliceOnglets() const { return m_policeOnglets; }
  bool IsTraductionLivre() const { return m_bTraduction != 0; }
  void SetTraductionLivre(bool oui) { m_bTraduction = oui ? 1 : 0; }

 private:
  void AjusterPoliceOnglets(const std::string (&labels)[3], const gfx::Rect (&rects)[3]);

  CPolice m_policeOnglets;
  gfx::Rect m_rectGauche, m_rectDroite;
};
