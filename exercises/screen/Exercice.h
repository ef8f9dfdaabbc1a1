#pragma once
// CExercice: the exercise screen. A tab view (screen "Exo", tab commands 3798..3808 for the types
// 1..11) whose pages are exercise pages (CTypeBase). It asks the exercise list which exercise to
// show, owns the countdown clock the pages run, hosts the recognition panel and the microphone
// button (1056) for the pages answered by voice, and replaces the current exercise by another one
// on command 1433 (and 51, Page Down).
//
// Page classes come from a process-wide table that the program fills at start-up with
// CExercice::SetClassePage (each type page's library registers its class). A type without a page
// class has its tab disabled and hidden, and is never chosen: the screen asks the list for another
// type that has one. A page whose exercise cannot be read is not shown (the page's message names
// the file): the list passes over that exercise from then on and the screen asks it for the next
// one. Only when nothing readable is left does a tab switch fail (the screen keeps its tab), and
// when no first page can be made the screen posts command 3784 (back) to the main window.
#include "exercises/page/EcranExercice.h"
#include "exercises/page/TypeBase.h"
#include "screens/elements/ElementChrono.h"
#include "screens/tabs/VueAOnglet.h"

class CExercice : public CVueAOnglet, public IEcranExercice {
  VLS_DECLARE_DYNCREATE(CExercice)
 public:
  static constexpr int kPremierOnglet = 3798, kDernierOnglet = 3808;
  static constexpr int kCmdAutre = 1433, kCmdPageSuivante = 51, kCmdMicro = 1056, kCmdRetour = 3784;

  CExercice();
  ~CExercice() override;

  // The page class of a type (1..11) for every exercise screen made from now on; null removes it.
  static void SetClassePage(int type, const CRuntimeClass* classe);
  static const CRuntimeClass* GetClassePageType(int type);

  // ---- the screen chain
  void Serialize(archive::Archive& ar) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool IsCommandEnabled(unsigned commande) override;
  void SetContexte(CContexte* contexte) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void OnControle(CInterfaceControle* element, int code) override;
  void PostCharger(CStorage& stockage) override;
  bool AfficherOnglet(int n) override;
  int CreerPage(int n) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  // ---- what the pages ask
  CChrono* GetChronoExercice() override { return &m_chrono; }
  void EnableAutre(bool actif) override;
  void AttacherPave(bool attacher, CTypeBase* page) override;
  void ActiverMicro(bool actif) override;
  void SetMicro(bool actif) override;

  void AutreExercice();
  void OnMicro();

  CTypeBase* GetPageExercice() const { return dynamic_cast<CTypeBase*>(GetPageCourante()); }
  CElementChrono& GetChrono() { return m_chrono; }
  const gfx::Rect& GetRectPave() const { return m_rectPave; }
  bool IsPaveAttache() const { return m_bPaveAttache; }
  bool IsAutreVoulu() const { return m_bAutreVoulu; }
  bool GetMicro() const { return m_bMicro; }
  // Whether tab (type) n has a page class.
  bool APage(int n) const { return GetClassePage(n) != nullptr; }

 protected:
  int OnCreate() override;

 private:
  // The page of type c for the kept place, removed again when its exercise cannot be read
  // (CUserException passed on).
  int CreerPageType(int c);
  // The list's choice for tab a (0: any type) written into the place; a type with a page, or 0.
  int ChoisirType(int a, CContexteExercice& place);
  void OterPage(int n);
  void AppliquerOnglets();

  CElementChrono m_chrono;
  gfx::Rect m_rectPave;
  bool m_bPaveAttache = false;
  bool m_bOccupe = false;
  bool m_bAutreVoulu = false;
  bool m_bMicro = true;
};
