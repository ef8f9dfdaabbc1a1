#pragma once
// A screen with tabs. Its skin holds one sprite button per tab (command ids first ... last, image
// set 1 the normal look, set 2 the selected one), the page rectangle "UTILE" and the tab strip
// (layout rectangle 2054). Each tab shows a page: a screen made lazily from the page class the
// subclass put in the table, living as a child window in the page rectangle and drawing into this
// screen's back buffer at its own place.
//
// Pages are made on first display (page 1 by SetContexte, all of them when the screen comes back
// from the view history) and kept until the screen goes or DetruirePage; a page that is not shown
// is hidden but stays active. The skin is loaded again at every Placer.
//
// Tab numbers given to the operations count from 1; a number outside 1 ... tab count, or a tab
// whose page class is missing or is not a screen, is refused (CreerPage answers 0) rather than
// reaching past the tables. A page whose window cannot be made raises CUserException.
#include <vector>

#include "coursedata/context/Contexte.h"
#include "screens/tabs/UserException.h"
#include "screens/vue/VueSprite.h"

class CVueAOnglet : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueAOnglet)
 public:
  static constexpr int kRectOnglets = 2054;

  CVueAOnglet();
  CVueAOnglet(const char* nom, int premierOnglet, int dernierOnglet);
  ~CVueAOnglet() override;

  // Own operations. AfficherOnglet answers the page's Demarrer, false when the page cannot be
  // made; CreerPage answers n (0 taken as 1), or 0 when tab n has no page to make.
  virtual bool AfficherOnglet(int n);
  virtual int CreerPage(int n);
  virtual void DetruirePage(int n);

  // The page of tab n (from 1); null for a number outside the tabs or a page not made.
  CVueBase* GetPage(int n) const;
  // A tab command: shows tab (id - first + 1) unless it is the current one.
  void OnOnglet(unsigned id);

  int GetNombreOnglets() const { return static_cast<int>(m_aPages.size()); }
  // 0-based, -1 for none.
  int GetOngletCourant() const { return m_nOngletCourant; }
  CVueBase* GetPageCourante() const;
  int GetPremierOnglet() const { return m_nPremierOnglet; }
  int GetDernierOnglet() const { return m_nDernierOnglet; }
  const gfx::Rect& GetRectPage() const { return m_rectPage; }
  const gfx::Rect& GetRectOnglets() const { return m_rectOnglets; }
  const CContexte* GetContexteGarde() const { return m_pContexte; }
  const CRuntimeClass* GetClassePage(int n) const;

  // The screen chain.
  void Serialize(archive::Archive& ar) override;
  std::string GetTitre() override;
  bool IsTraduisible() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void SetTraductionVisible(bool visible) override;
  void PostCharger(CStorage& stockage) override;
  bool IsOnglet() const override { return true; }
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

 protected:
  // The subclass's constructor fills the table, tab n counted from 1.
  void SetClassePage(int n, const CRuntimeClass* classe);

  int OnCreate() override;

  // The looks of a tab button (image set 2 and depth 2 nearer when selected).
  void LookSelectionne(int n);
  void LookNormal(int n);

  std::vector<const CRuntimeClass*> m_aClassesPages;
  std::vector<CVueBase*> m_aPages;  // owned
  int32_t m_nOngletCourant = -1;
  gfx::Rect m_rectPage;
  CContexte* m_pContexte = nullptr;  // owned
  int m_nPremierOnglet = 0;
  int m_nDernierOnglet = -1;
  gfx::Rect m_rectOnglets;

 private:
  bool NumeroValide(int n) const { return n >= 1 && n <= GetNombreOnglets(); }
  CBoutonDeSprite* BoutonOnglet(int n) const;
  // Placer step for the current page: frozen, placed in the page rectangle of this buffer, shown,
  // tab strip marked, its button selected. Answers the page's freeze to release.
  CBufferView* PlacerPageCourante();
  bool CreerFenetrePage(CVueBase* page, bool visible);
  void LibererPages();
};
