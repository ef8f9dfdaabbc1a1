/*
 * Lays out the rows of a word-choice page and reads back a spoken choice. PreparerLignes must run
 * first: it clears the old rows and returns the lead's size and template name, which AjouterTete
 * then needs for each row. MarquerBouton later finds a row's button by the id AjouterTete gave it.
 * The remaining functions work out fonts, heights, the number heard and place words, and share no
 * state.
 */
#include "exercises/choice/ChoixMots.h"

#include <algorithm>
#include <cstdlib>

#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "exercises/page/RecoExercice.h"
#include "platform/base/FileException.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/vue/VueSprite.h"

namespace choix {

CPolice PoliceAjustee(CVueSprite* ecran, const CPolice& base, int largeur, int hauteur,
                      const std::vector<std::string>& textes, int* largeurMax) {
  CPolice police(base);
  if (largeurMax) *largeurMax = 0;
  CFenTexte essai;
  // Without the scratch window nothing can be fitted: the base font comes back unreduced and the
  // width stays 0.
  if (!essai.Creer({0, 0, std::max(largeur, 1), std::max(hauteur, 1)}, ecran, ui::UINT(kFenMot0), false, nullptr, 0, 0,
                   0, 1))
    return police;
  essai.SetVisible(false);
  // Each text may shrink the font further; the last font fits them all.
  for (const std::string& t : textes) {
    essai.SetTexte(t, &police, 0, true, nullptr, false);
    police = essai.GetPolice();
  }
  // Measured in a second pass, because a later text may have shrunk the font after an earlier one
  // was fitted.
  if (largeurMax)
    for (const std::string& t : textes) *largeurMax = std::max(*largeurMax, police.Largeur(t));
  essai.DestroyWindow();
  return police;
}

int HauteurLigne(int hauteur, int n) {
  if (n <= 0) return std::max(hauteur, 1);
  // There are n - 1 gaps for n rows: 4 rows in 100 pixels give (100 - 12 + 3) / 4 = 22, and 4 * 22
  // + 3 * 3 = 97 fits.
  return std::max((hauteur - kEcartLignes * n + kEcartLignes) / n, 1);
}

Tete PreparerLignes(CVueSprite* ecran, bool marqueurs) {
  Tete t;
  t.marqueur = marqueurs;
  // Button ids run without holes, so the first missing one ends the clearing.
  for (int id = kBouton0; ecran->GetBouton(id); ++id) ecran->SupprimerBouton(id);
  while (ecran->GetSprite(kMarqueur)) ecran->SupprimerSprite(kMarqueur);
  if (CBoutonDeSprite* modele = ecran->GetBouton(kModeleBouton)) {
    t.modele = modele->GetNom();
    if (!marqueurs)
      if (CSprite* s = modele->GetSprite()) {
        const gfx::Rect r = s->GetRect(false);
        t.taille = {r.Width(), r.Height()};
      }
    // The name and size are taken before the template goes; AjouterTete loads the copies by that
    // name.
    ecran->SupprimerBouton(kModeleBouton);
  }
  if (marqueurs && ecran->GetStockage().IsOpen()) {
    try {
      // Read only to be measured, never added to the screen, hence the delete below.
      CSprite* s = LireSprite(ecran->GetStockage(), kMarqueur);
      const gfx::Rect r = s->GetRect(false);
      t.taille = {r.Width(), r.Height()};
      delete s;
    } catch (const base::FileException&) {
      // A skin without markers shows the rows without them.
    }
  }
  return t;
}

CSprite* AjouterTete(CVueSprite* ecran, const Tete& tete, int i, gfx::Point coin) {
  if (tete.marqueur) {
    if (!ecran->GetStockage().IsOpen()) return nullptr;
    try {
      CSprite* s = ecran->ChargerSprite(ecran->GetStockage(), kMarqueur);
      s->SetPositionXY(coin.x, coin.y, true);
      return s;
    } catch (const base::FileException&) {
      return nullptr;
    }
  }
  if (tete.modele.empty()) return nullptr;
  // The pointer owns the button until the screen takes it over, so a failed load frees it.
  auto b = std::make_unique<CBoutonDeSprite>();
  if (!b->Charger(ecran, ecran->GetStockage(), tete.modele)) return nullptr;
  b->SetId(kBouton0 + i);
  b->Deplacer(coin.x, coin.y);
  b->SetEtat(0, 1);
  CSprite* s = b->GetSprite();
  ecran->AjouterBouton(b.release());
  return s;
}

void MarquerBouton(CVueSprite* ecran, int i, bool choisi) {
  if (i < 0) return;
  // Only the image set changes; the button keeps its current state.
  if (CBoutonDeSprite* b = ecran->GetBouton(kBouton0 + i)) b->SetEtat(b->GetEtat(), choisi ? 2 : 1);
}

bool NumeroEntendu(long& valeur) {
  IRecoExercice* reco = GetRecoExercice();
  if (!reco) return false;
  const int niveau = std::clamp(ThePreferences().GetInt("MAIN", "AcceptLevel", 1), 1, 7);
  // The minimum applies after the clamp: a level of 0 becomes 1, and a minimum of 3 then makes it
  // 3.
  const int index = std::max(niveau, ThePreferences().GetInt("PRO", "AcceptLevelMini", 0));
  const std::string texte = reco->GetTexteReconnu(index);
  char* fin = nullptr;
  valeur = std::strtol(texte.c_str(), &fin, 10);
  // The whole text must be used up: "12" passes, "12a" and "" do not. The value is written even
  // when the result is false, so callers must test the result first.
  return !texte.empty() && fin != texte.c_str() && *fin == '\0';
}

int Place(int type, int numero, int colonne, int phrase) {
  CContexte c;
  c.SetExercice(type, numero);
  c.SetColonnePhrase(colonne, phrase);
  return int(c.GetMot32());
}

}  // namespace choix
