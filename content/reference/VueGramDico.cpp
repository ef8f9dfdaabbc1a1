/*
 * Holds the reference book together: three tabbed pages (glossary, grammar, dictionary), of which
 * one is current. The constructor ties the page classes to their numbers and loads the dictionary,
 * PostCharger then fits the tabs to what the course has, and SetContexte chooses the page to open.
 * Page-turning commands are passed on to the current page, which in turn can switch the book's
 * page buttons through ActiverBoutonPage.
 */
#include "content/reference/VueGramDico.h"

#include <algorithm>

#include "content/data/Glossaire.h"
#include "content/data/ListeGrammaire.h"
#include "content/reference/Dictionnaire.h"
#include "content/reference/Livre.h"
#include "content/reference/VueDico.h"
#include "content/reference/VueGlossaire.h"
#include "content/reference/VueGrammaire.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "screens/app/AppBase.h"
#include "screens/vue/BoutonDeSprite.h"

VLS_IMPLEMENT_SERIAL(CVueGramDico, CVueAOnglet, 1)

namespace {
constexpr unsigned kTexteGlossaire = 5003, kTexteGrammaire = 5059, kTexteDico = 5060;
}

// The dictionary is loaded here because PostCharger asks whether it is there to keep or remove its
// tab. The translation setting is read here and written back by the destructor.
CVueGramDico::CVueGramDico() : CVueAOnglet("GraDi", kOngletGlossaire, kOngletDico) {
  m_policeOnglets = TheTablePolices()[0];
  m_policeOnglets.SetOrientation(-900);
  m_policeOnglets.SetGras(true);
  SetClassePage(1, VLS_RUNTIME_CLASS(CVueGlossaire));
  SetClassePage(2, VLS_RUNTIME_CLASS(CVueGrammaire));
  SetClassePage(3, VLS_RUNTIME_CLASS(CVueDico));
  LoadDictionaryLibrary(LangueEleve(), LangueInterface(), LangueCours());
  m_bTraduction = ThePreferences().GetBool("PRO", "GramTranslation", false) ? 1 : 0;
}

CVueGramDico::~CVueGramDico() {
  try {
    ThePreferences().SetBool("PRO", "GramTranslation", m_bTraduction != 0);
  } catch (...) {
    // No exception leaves a destructor; the setting keeps its former value.
  }
}

// Page 0 stands for a free choice: grammar if it has items, otherwise the glossary if it has
// words. With neither, 0 is returned and no page is made.
int CVueGramDico::CreerPage(int n) {
  if (n != 0) return CVueAOnglet::CreerPage(n);
  if (GetListeGrammaire().GetNbItems() > 0) return CVueAOnglet::CreerPage(2);
  if (GetGlossaire().GetNbMots() > 0) return CVueAOnglet::CreerPage(1);
  return 0;
}

void CVueGramDico::SetContexte(CContexte* contexte) {
  if (contexte) {
    // Cloned before the old one is deleted, so the book's own context may be passed in. A null
    // argument keeps the context already held.
    CContexte* copie = contexte->Clone();
    delete m_pContexte;
    m_pContexte = copie;
  }
  int forme = -1;
  CVueBase* ancienne = GetPageCourante();
  // A word the glossary knows opens the glossary, anything else leaves the choice to CreerPage(0).
  const int n = GetGlossaire().ChercherFormeNeutre(m_pContexte, &forme) ? CreerPage(1) : CreerPage(0);
  if (n <= 0) return;
  if (ancienne && ancienne != GetPage(n)) ancienne->ShowWindow(ui::SW_HIDE);
  // Tabs count from 0 and pages from 1: page 2 is tab 1.
  m_nOngletCourant = n - 1;
}

// Null when the glossary page does not exist or has no selection; otherwise the new object from
// its GetContexte passes on to the caller.
CContexte* CVueGramDico::GetContexteGlossaire() {
  CVueBase* page = GetPage(1);
  return page ? page->GetContexte() : nullptr;
}

// The strip spans both pages and reaches 32 pixels below the right one; the glossary repaints it
// when it is placed.
gfx::Rect CVueGramDico::GetBandeSousPages() const {
  return {m_rectGauche.left, m_rectGauche.bottom, m_rectDroite.right, m_rectDroite.bottom + 32};
}

void CVueGramDico::ActiverBoutonPage(int id, bool actif) {
  if (CBoutonDeSprite* b = GetBouton(id)) b->ForcerActif(actif);
}

// Finds one size that suits all three labels. The text is turned by a quarter, so its height is
// held against the tab's width and its length against the shortest tab's height.
void CVueGramDico::AjusterPoliceOnglets(const std::string (&labels)[3], const gfx::Rect (&rects)[3]) {
  const int w = rects[0].Width();
  const int h = std::min({rects[0].Height(), rects[1].Height(), rects[2].Height()});
  auto tropGrand = [&]() {
    for (const std::string& l : labels)
      if (m_policeOnglets.GetHauteur() >= w || m_policeOnglets.Largeur(l) >= h) return true;
    return false;
  };
  // Point by point, with a floor: rectangles too small for any size stop at the smallest one.
  while (tropGrand()) {
    const float ratio = m_policeOnglets.GetRatio() > 0 ? m_policeOnglets.GetRatio() : 1.0f;
    // The size is held in tenths of a point and scaled by the ratio: 150 at ratio 1.25 stands for
    // 12 points, so 11 is tried next.
    const int points = int(m_policeOnglets.GetTaille() / 10 / ratio) - 1;
    if (points < kTailleMinimale) break;
    const int avant = m_policeOnglets.GetTaille();
    m_policeOnglets.SetTaille(points, false);
    if (m_policeOnglets.GetTaille() >= avant) break;  // a face that does not get smaller
  }
}

void CVueGramDico::PostCharger(CStorage& stockage) {
  const int ids[3] = {kLabelGlossaire, kLabelGrammaire, kLabelDico};
  gfx::Rect rects[3];
  std::string labels[3] = {ChargerChaine(kTexteGlossaire), ChargerChaine(kTexteGrammaire), ChargerChaine(kTexteDico)};
  try {
    for (int i = 0; i < 3; ++i) rects[i] = stockage.LireRectElement(ids[i]);
    CVueAOnglet::PostCharger(stockage);
    m_rectGauche = stockage.LireRectElement(kRectGauche);
    m_rectDroite = stockage.LireRectElement(kRectDroite);
  } catch (const base::FileException& e) {
    // Same cause and system error, with the book's file put before the element name, so the
    // message tells where loading failed.
    throw base::FileException(e.m_cause, e.m_lOsError, GetFichier() + ": " + e.m_strFileName);
  }
  // AjusterPoliceOnglets only ever shrinks the font, so each load starts again from the table's
  // size.
  m_policeOnglets = TheTablePolices()[0];
  m_policeOnglets.SetOrientation(-900);
  m_policeOnglets.SetGras(true);
  AjusterPoliceOnglets(labels, rects);

  CBoutonDeSprite* glossaire = GetBouton(kOngletGlossaire);
  CBoutonDeSprite* grammaire = GetBouton(kOngletGrammaire);
  if (glossaire) {
    // An empty glossary keeps its tab and label, but the tab is inactive; the grammar is treated
    // the same way below.
    if (GetGlossaire().GetNbMots() == 0) glossaire->SetActif(false);
    glossaire->SetTexte(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom, labels[0], &m_policeOnglets);
  }
  if (grammaire) {
    if (GetListeGrammaire().GetNbItems() == 0) grammaire->SetActif(false);
    grammaire->SetTexte(rects[1].left, rects[1].top, rects[1].right, rects[1].bottom, labels[1], &m_policeOnglets);
  }
  if (IsDictionaryLibraryLoaded()) {
    if (CBoutonDeSprite* dico = GetBouton(kOngletDico))
      dico->SetTexte(rects[2].left, rects[2].top, rects[2].right, rects[2].bottom, labels[2], &m_policeOnglets);
  } else {
    SupprimerBouton(kOngletDico);
    // With the dictionary's tab gone, the grammar's is the last of the row and takes state 3.
    if (grammaire) grammaire->SetEtat(grammaire->GetEtat(), 3);
  }
}

bool CVueGramDico::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  CVueBase* page = GetPageCourante();
  if (!cmdUi) {
    switch (int(id)) {
      case kPageSuivante:
      case kToucheSuivante:
        // Buttons and keys end in the same command, posted to the page so that it runs after this
        // call has returned. The command counts as handled even when no page is open.
        if (page) page->PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kPageSuivante, 0), 0);
        return true;
      case kPagePrecedente:
      case kTouchePrecedente:
        if (page) page->PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kPagePrecedente, 0), 0);
        return true;
      case kOngletDico:
        // Without a dictionary its tab does not exist: the command asks for nothing.
        if (!IsDictionaryLibraryLoaded()) return true;
        break;
      default:
        break;
    }
  }
  if (CVueAOnglet::OnCmdMsg(id, cmdUi)) return true;
  // The pages' own buttons post to the main window, which hands the commands to this screen.
  return page && page->OnCmdMsg(id, cmdUi);
}
