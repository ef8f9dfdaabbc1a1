/*
 * Shows the titles in two phases. Placing opens the title skin, rebuilds the text windows and
 * forgets which texts they held; drawing asks the screen for its two titles, refills the windows
 * whose text differs from the remembered one, then paints the windows and the banner. The two
 * remembered strings link the phases: clearing them is what forces a refill. An exception that
 * escapes the placing leaves the element without windows until the next one.
 */
#include "shell/home/TitreVue.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/storage/CStorage.h"
#include "platform/base/FileException.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/MessageTest.h"
#include "screens/fonts/Police.h"
#include "screens/vue/Sprite.h"
#include "shell/home/AppAccueil.h"

CTitreVue::CTitreVue() = default;

CTitreVue::~CTitreVue() { m_fenetres.SupprimerTout(); }

CFenTexte* CTitreVue::GetFenetre(ui::UINT id) const {
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetDlgCtrlID() == id) return f;
  return nullptr;
}

gfx::Rect CTitreVue::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  CInterfaceControle::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    CStorage fichier;
    fichier.OuvrirFichier(FichierEcranCourant(kNom), false, true);
    // A language without a banner is dealt with inside the call for file errors, so it does not
    // cost the screen its titles.
    if (!m_strBanniere.empty()) ChargerBanniere(fichier);
    CreerFenetres(fichier);
  } catch (const std::exception& e) {
    MessageException(e);
    // Windows half made in the last screen would show stale titles: none until the next placing.
    m_fenetres.SupprimerTout();
    Detacher();
  }
  return {};
}

void CTitreVue::ChargerBanniere(const CStorage& fichier) {
  // Released before the sub-storage is tried, so the early return leaves no banner instead of the
  // one of the former language.
  m_pBanniere.reset();
  try {
    CStorage langue;
    if (!langue.OuvrirSousStockage(fichier, m_strBanniere, false, false)) return;
    m_pBanniere.reset(LireSprite(langue, kBanniere));
  } catch (const base::FileException&) {
    m_pBanniere.reset();  // no banner for this language
  }
}

void CTitreVue::CreerFenetres(CStorage& fichier) {
  m_fenetres.SupprimerTout();
  // The new windows hold no text. Were the old titles still remembered, Dessiner would see no
  // change and leave the windows blank.
  m_strCoursAffiche.clear();
  m_strEcranAffiche.clear();
  if (!m_pVue) return;
  struct Fenetre {
    ui::UINT id;
    bool parCaractere;
    int alignement, centrage;
  };
  // The windows of both layouts are made at once; Dessiner chooses between them by whether the
  // screen has a title of its own.
  for (const Fenetre& w : {Fenetre{kCours, false, 0, 0}, Fenetre{kEcran, true, 2, 0}, Fenetre{kCoursSeul, false, 1, 1}}) {
    const gfx::Rect r = fichier.LireRectElement(int(w.id));
    CFenTexte* f = m_fenetres.CreerFenTexte(r, w.id, m_pVue, w.parCaractere, w.alignement, w.centrage, 0, 1);
    if (f) f->SetCouleurs(kBlanc, kSansFond);
  }
}

void CTitreVue::Remplir(ui::UINT id, const std::string& texte, int police) {
  CFenTexte* f = GetFenetre(id);
  if (!f) return;
  CPolice p(TheTablePolices()[police]);
  // Sized on a local copy, so the entry in the shared font table keeps its own size.
  p.SetTaille(kPointsTitre, true);
  f->SetTexte(texte, &p, 0, true, nullptr, true);
  const gfx::Rect r = f->GetRectInParent();
  m_pVue->DessinerFond(&r);
}

void CTitreVue::Dessiner(const gfx::Rect& r) {
  if (!m_pVue || !m_pDC) return;
  const std::string cours = m_pVue->GetTitreCours();
  if (cours.empty()) return;
  const std::string ecran = m_pVue->GetTitre();
  // A window given a new text had its background redrawn: it is drawn again whole now, even when
  // the zone being redrawn lies elsewhere (a tab change redraws only the page and the tabs). The
  // others are drawn inside the zone only, since their antialiased letters outside it would fall
  // on themselves and grow bolder.
  std::vector<CFenTexte*> remplies;
  // Limits the banner's drawing. It grows by each refilled window, whose background repaint may
  // have wiped part of the banner lying outside r.
  gfx::Rect zone = r;
  auto remplir = [&](ui::UINT id, const std::string& texte, int police) {
    Remplir(id, texte, police);
    if (CFenTexte* f = GetFenetre(id)) {
      remplies.push_back(f);
      zone = zone.Union(f->GetRectInParent());
    }
  };
  if (!ecran.empty()) {
    if (cours != m_strCoursAffiche) {
      remplir(kCours, cours, kPoliceCours);
      m_strCoursAffiche = cours;
    }
    if (ecran != m_strEcranAffiche) {
      remplir(kEcran, ecran, kPoliceEcran);
      m_strEcranAffiche = ecran;
    }
  } else {
    if (cours != m_strCoursAffiche) {
      remplir(kCoursSeul, cours, kPoliceCours);
      m_strCoursAffiche = cours;
    }
    // Forgotten so that the next screen title counts as new, even if it is the one shown before.
    m_strEcranAffiche.clear();
  }
  const gfx::Point o = m_pDC->GetOrigin();
  // The clip box is read relative to the DC's origin but set without it, hence the offset both
  // here and for each window's clip.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(o);
  for (CFenTexte* f : m_fenetres.GetFenetres()) {
    const bool remplie = std::find(remplies.begin(), remplies.end(), f) != remplies.end();
    const gfx::Rect clip = remplie ? f->GetRectInParent() : r;
    m_pDC->SetClip(clip.Offset(o));
    f->Dessiner(m_pDC, 0, 0, &clip, nullptr);
  }
  m_pDC->SetClip(avant);
  if (m_pBanniere && m_pBanniere->IsVisible()) m_pBanniere->Dessiner(m_pDC, {0, 0}, &zone);
}
