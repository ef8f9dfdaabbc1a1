/*
 * Prepares the home screen from the current course, the skin and what the application can offer.
 * The constructor checks the course; Placer then loads the skin, sets the captions and disables
 * the buttons whose service is absent. A skin that fails to load leaves an emptied view and a
 * message, and the error goes no further.
 */
#include "shell/home/KestumelView.h"

#include <exception>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/courses/CoursLst.h"
#include "shell/home/AppAccueil.h"

VLS_IMPLEMENT_SERIAL(CKestumelView, CVueSprite, 1)

namespace {
constexpr int kPaletteAccueil = 1;

}  // namespace

CKestumelView::CKestumelView() : CVueSprite(kNom, kGabaritDefaut) {
  AppAccueil* app = GetAppAccueil();
  if (!app) return;
  const CResumeCours* cours = app->GetCoursCourant();
  if (!cours || !DossierExiste(cours->GetRacine() + cours->GetNom())) {
    // The course went away (or none was ever chosen): the home screen opens without one.
    app->ConstruireListeCours();
    // Must follow the rebuild, which may choose a course itself: the screen is to open with none.
    app->SetCoursCourant(nullptr);
  }
}

gfx::Rect CKestumelView::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  const std::string fichier = FichierEcranCourant(kNom);
  try {
    Charger(fichier);
  } catch (const std::exception& e) {
    // The flag and the error text record the failure for later, since the caller receives the
    // rectangle as usual.
    m_bCharge = false;
    m_strErreur = e.what();
    Vider();
    MessageErreurFichier(fichier);
    return r;
  }
  m_bCharge = true;
  m_strErreur.clear();
  // The buttons exist only once the skin is loaded, so captions and states come after it, under
  // one freeze.
  Geler();
  PoserLegendes();
  AjusterBoutons();
  Degeler();
  return r;
}

void CKestumelView::PoserLegendes() {
  // Copies: a caption switches its font to bold and back, which must not touch the table's. Both
  // sizes use the sans-serif interface face.
  m_policeGrande = TheTablePolices()[kPoliceLegende];
  // Only this copy is resized; the small one keeps the size of the font table.
  m_policeGrande.SetTaille(kTailleGrande, true);
  m_policePetite = TheTablePolices()[kPoliceLegende];
  for (CBoutonDeSprite* b : GetBoutons()) {
    if (b->GetIdTexte() == 0) continue;
    // The large place is tried first and the first one found ends the search, so a button with
    // both gets the large caption. Only a file exception means "no such place"; other errors leave
    // the method.
    for (const auto& [base, police] : {std::pair{kLegendeGrande, &m_policeGrande}, std::pair{kLegendePetite, &m_policePetite}}) {
      gfx::Rect zone;
      try {
        zone = m_stockage.LireRectElement(base + b->GetId());
      } catch (const base::FileException&) {
        continue;  // no caption of this size
      }
      b->SetTexte(zone.left, zone.top, zone.right, zone.bottom, ChargerChaine(unsigned(b->GetIdTexte())), police);
      break;
    }
  }
}

// These tests only disable: a button whose service is present keeps the state it already had.
void CKestumelView::AjusterBoutons() {
  AppAccueil* app = GetAppAccueil();
  if (!app) return;
  // Every adjusted button may be missing from a skin: only those present are touched.
  if (CBoutonDeSprite* b = GetBouton(kChoixCours))
    if (app->CompterCours() < 2) b->SetActif(false);
  if (CBoutonDeSprite* b = GetBouton(kAide))
    if (!app->HasFichierAide()) b->SetActif(false);
  if (CBoutonDeSprite* b = GetBouton(kTutoriel)) {
    b->SetIdTexte(kTexteTutoriel);
    if (!app->IsTutorielDisponible()) {
      // Text id 0 means no text, the same value PoserLegendes skips.
      b->SetIdTexte(0);
      b->SetActif(false);
    }
  }
  if (CBoutonDeSprite* b = GetBouton(kExercices))
    if (!app->HasExercices()) b->SetActif(false);
}

// Silences the application's sound when there is an application, and reports success either way.
bool CKestumelView::Arreter() {
  if (AppAccueil* app = GetAppAccueil()) app->ArreterSon();
  return true;
}

void CKestumelView::AppliquerPalette() {
  if (m_pDC) m_pDC->AppliquerPalette(kPaletteAccueil, this);
}
