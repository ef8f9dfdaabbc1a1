/*
 * Runs a page where a hidden word is guessed letter by letter while wrong letters advance a
 * picture. LoadExercise reads the clue, word, mask and extra letters; PostCharger then builds the
 * keyboard and the text windows from them. A typed character is turned into the same command as a
 * click, so both reach OnTouche, which plays the key in m_mot and redraws the word or the picture.
 * Trouve and Echec end the exercise, and the display methods choose what to show from m_nEtat, so
 * the state has to be set before they are called.
 */
#include "exercises/type4/Type4.h"

#include <algorithm>

#include "coursedata/enf/ENFReader.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/exos/Exos.h"
#include "exercises/page/DessinPage.h"
#include "exercises/list/Partage.h"
#include "platform/base/FileException.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/MessageTest.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType4, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5017, kTexteCleManquante = 4752;
constexpr int kEspacementMot = 7;
}  // namespace

std::string CType4::GetTitre() { return ChargerChaine(kTexteTitre); }

// ---- the exercise block

bool CType4::LoadExercise() {
  std::string titre, texte, masque, lettres;
  if (std::unique_ptr<CENFReader> r = OuvrirExercice()) {
    titre = r->LireValeur("TITLE", true);
    texte = r->LireValeur("TEXT", true);
    masque = r->LireValeur("MASK", true);
    lettres = r->LireValeur("LETTERS", true);
  } else {
    return false;
  }
  // The clue stands between double quotes in the file.
  const size_t a = titre.find('"'), b = a == std::string::npos ? a : titre.find('"', a + 1);
  // A title such as Find the "animal" gives the clue animal; with fewer than two quotes the whole
  // title is the clue.
  if (a != std::string::npos && b != std::string::npos)
    m_strIndice = titre.substr(a + 1, b - a - 1);
  else
    m_strIndice = titre;
  if (m_strIndice.empty()) {
    m_strIndice = "\"\"";
    MessageTest(GetFichierExercice() + ": no indice");
  }
  // A missing clue is tolerated, but without a word there is nothing to guess, so the load fails.
  if (texte.empty()) {
    MessageTitre(GetFichierExercice(), ChargerChaine(kTexteCleManquante) + "\n\n[Type4]\n...\nTEXT=...",
                 msgbox::MB_OK, 1);
    return false;
  }
  // A mask of another length is padded or cut to the word's (CMotCache).
  m_mot.Charger(texte, masque, lettres);
  return true;
}

uint32_t CType4::ExtraTimeMs() const {
  // Grants 100 ms per hidden position: a mask H_LL_ gives 200.
  return 100u * uint32_t(std::count(m_mot.GetMasque().begin(), m_mot.GetMasque().end(), '_'));
}

std::unique_ptr<SuiviExo> CType4::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo4>();
  try {
    // Reads the title from the file again, so the record holds it whole and not just the quoted
    // clue.
    s->titre = CENFReader::LireChaine(GetFichierExercice(), m_nNumero, "Type4", "TITLE");
    s->texte = CENFReader::LireChaine(GetFichierExercice(), m_nNumero, "Type4", "TEXT");
  } catch (const base::FileException&) {
    // The record keeps what was read.
  }
  return s;
}

// ---- screen elements

void CType4::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  gfx::Rect indice, mot;
  try {
    // The first place that cannot be read ends the reading, so the ones after it keep their
    // initial value; the IsEmpty tests below then leave out their windows.
    m_zonePendu = stockage.LireRectElement(kZonePendu);
    m_zoneTouches = stockage.LireRectElement(kZoneTouches);
    indice = stockage.LireRectElement(kIndice);
    mot = stockage.LireRectElement(kMot);
  } catch (const base::FileException&) {
    // A skin without the places shows what it has.
  }
  // The letters must stand in the same order as in CMotCache, alphabet first and then extras,
  // because one index serves both m_clavier and m_mot. Passing Dispo keeps keys already used
  // disabled on a page read back from the history.
  std::string lettres = CMotCache::Alphabet() + m_mot.GetExtra();
  m_clavier.Creer(this, lettres, int(CMotCache::Alphabet().size()), m_zoneTouches, kPremiereTouche,
                  const_cast<CMotCache&>(m_mot).Dispo());
  if (!indice.IsEmpty())
    if (CFenTexte* f = m_fenetres.CreerFenTexte(indice, ui::UINT(kIndice), this, 13, 1, 1, 0, 1)) {
      CPolice police(TheTablePolices()[13]);
      f->SetTexte(m_strIndice, &police, PlaceMot(0, 0), false, nullptr, true);
      f->SetSelectionMots(true);
    }
  if (!mot.IsEmpty())
    if (CFenTexte* f = m_fenetres.CreerFenTexte(mot, ui::UINT(kMot), this, 13, 1, 1, 0, 1)) {
      f->GetTexte().SetEspacement(kEspacementMot);
      CPolice police(TheTablePolices()[13]);
      f->SetTexte(m_mot.GetMot(), &police, 0, false, nullptr, true);
    }
  // Replaces the plain word set just above with the mask, unless the exercise is finished.
  AfficherMot();
}

gfx::Rect CType4::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  UpdateControls();
  AfficherImage();
  Degeler();
  // The keys come last, since the redraw of the page covers them.
  m_clavier.Repeindre();
  return r;
}

void CType4::DessinerZone(const gfx::Rect* r) {
  CTypeBase::DessinerZone(r);
  if (!m_pDC || m_zonePendu.IsEmpty()) return;
  // A null r stands for the whole client area.
  const gfx::Rect zone = r ? *r : GetClientRect();
  if (!m_zonePendu.Intersects(zone)) return;
  CDessinPage dessin(*this, *m_pDC, zone);
  m_pDC->DessinerCadre3D(m_zonePendu);
}

// ---- display

void CType4::AfficherMot() {
  CFenTexte* f = GetFenTexte(ui::UINT(kMot));
  if (!f) return;
  CPolice police = f->GetPolice();
  std::string texte;
  int place = 0;
  if (IsFinished()) {
    texte = m_mot.GetMot();
    place = PlaceMot(1, 0);
    // Red marks a word given as the solution, green one that was found.
    f->SetCouleurs(m_nEtat == esSolution ? gfx::PALETTERGB(255, 0, 0) : gfx::PALETTERGB(0, 128, 0),
                   CTexte::kAucuneCouleur);
  } else {
    texte = m_mot.GetMasque();
  }
  CompleterFinDBCS(texte);
  f->SetTexte(texte, &police, place, false, nullptr, true);
  f->SetSelectionMots(true);
}

void CType4::ChargerImage(int sprite) {
  if (!GetStockage().IsOpen()) return;
  try {
    // The stages share the skin's palette: applying theirs would change the whole 8-bit screen.
    if (CSprite* s = ChargerSprite(GetStockage(), sprite)) Invalider(s->GetRect());
  } catch (const base::FileException&) {
    // A skin without this stage shows none.
  }
}

void CType4::AfficherImage() {
  Geler();
  const int m = m_mot.GetErreurs();
  if (m_nEtat == esReussi) {
    SupprimerSprite(kPendu0 + m);
    ChargerImage(kPendu0 + m);
    ShowSucceededPicture();
  } else if (m_nEtat == esSolution) {
    SupprimerSprite(kPendu0 + m);
    // The solution shows the last stage however few errors were made.
    ChargerImage(kPendu0 + CMotCache::kEchecs);
    ShowSolutionPicture();
  } else {
    // Errors rise one at a time, so only the previous stage has to go. With 3 errors, stage 2 and
    // counter kCompteur0 - 2 are removed, then stage 3 and kCompteur0 - 3 are loaded; counter ids
    // run downwards.
    if (m > 0) {
      SupprimerSprite(kPendu0 + m - 1);
      SupprimerSprite(kCompteur0 - m + 1);
    }
    // The current pair is removed as well, because this method also runs when the count has not
    // changed, as from Placer.
    SupprimerSprite(kPendu0 + m);
    SupprimerSprite(kCompteur0 - m);
    ChargerImage(kPendu0 + m);
    ChargerImage(kCompteur0 - m);
  }
  InvaliderTout();
  Degeler();
}

// ---- letters

bool CType4::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  const int id = ui::LOWORD(w);
  if (id >= kPremiereTouche && id < kPremiereTouche + m_clavier.Nombre()) {
    OnTouche(id - kPremiereTouche);
    return true;
  }
  return CTypeBase::OnCommand(w, l);
}

bool CType4::OnCaractere(char c) {
  const int i = m_clavier.ToucheDe(c);
  CBoutonLettre* t = m_clavier.Touche(i);
  // An unknown character gives index -1 and so a null key; answering false leaves the message to
  // the base class.
  if (!t || !t->IsActif() || !m_mot.Disponible(i)) return false;
  // SendMessage returns only after OnCommand has handled the key, so the letter is fully played by
  // then.
  SendMessage(ui::WM_COMMAND, ui::WPARAM(kPremiereTouche + i), 0);
  return true;
}

bool CType4::PreTranslateMessage(ui::MSG* msg) {
  if (msg->message == ui::WM_CHAR && IsWindowVisible() && OnCaractere(char(msg->wParam))) return true;
  return CTypeBase::PreTranslateMessage(msg);
}

void CType4::OnTouche(int i) {
  if (IsFinished()) return;
  // The first key pressed starts the exercise.
  if (m_nEtat == esMontre) SetState(esCommence);
  if (m_nEtat != esCommence) return;
  CBoutonLettre* t = m_clavier.Touche(i);
  if (!t) return;
  // Read before the button is disabled on the next line, which would otherwise make every key look
  // used.
  const bool actif = t->IsActif() && m_mot.Disponible(i);
  t->Desactiver();
  t->Invalidate();
  if (!actif) return;
  Evt::Exo4 exo;
  exo.lettre.Set(uint8_t(m_mot.Lettre(i)));
  // The letter is recorded before it is played, so that it precedes the end event which Trouve or
  // Echec sends through Fin.
  EnregistrerEvenementSuivi(exo);
  switch (m_mot.Jouer(i)) {
    case CMotCache::Coup::Trouve:
      AfficherMot();
      Trouve();
      break;
    case CMotCache::Coup::Juste:
      AfficherMot();
      break;
    case CMotCache::Coup::Faux:
      AfficherImage();
      break;
    case CMotCache::Coup::Echoue:
      AfficherImage();
      Echec(true);
      break;
    case CMotCache::Coup::Refuse:
      break;
  }
  // The page's redraw covers the keys: they paint themselves after it.
  m_clavier.Repeindre();
  SetFocus();
}

void CType4::Fin() {
  Evt::FinExo4 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType4::Trouve() {
  Geler();
  // The score is set before the result is stored.
  m_fScoreBrut = 1;
  SetState(esReussi);
  StopClock();
  AfficherImage();
  UpdateControls();
  OnSucceeded();
  Fin();
  Degeler();
  UpdateWindow();
}

// retour is true after the seventh miss. ShowSolution passes false, having already set the state
// and drawn the picture.
void CType4::Echec(bool retour) {
  // The seventh miss plays a hangman sound (in state 3); the solution its own failure sound.
  if (retour) OnFailed();
  m_fScoreBrut = 0;
  SetState(esSolution);
  StopClock();
  AfficherMot();
  if (retour) {
    AfficherImage();
    UpdateControls();
  }
  // The flags in m_mot are cleared along with the buttons because Serialize saves them, and
  // PostCharger disables the keys from them.
  m_mot.DesactiverTout();
  for (int i = 0; i < m_clavier.Nombre(); ++i) {
    m_clavier.Touche(i)->Desactiver();
    m_clavier.Touche(i)->Invalidate();
  }
  Fin();
}

void CType4::ShowSolution() {
  // The state comes first: AfficherImage would otherwise draw the current stage instead of the
  // final one.
  SetState(esSolution);
  AfficherImage();
  Echec(false);
}

void CType4::OnFailed() {
  CExos* exos = GetExos();
  if (!exos) return;
  if (m_nEtat == esSolution)
    exos->JouerBad();
  else
    exos->JouerPendu();
}

// ---- lifecycle

bool CType4::Activer() {
  Evt::DebutExo4 debut;
  RemplirDebut(debut);
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType4::Demarrer() {
  SetFocus();
  return CTypeBase::Demarrer();
}

bool CType4::Desactiver() {
  Fin();
  // Only a found word scores; a page left unfinished gets 0, like one whose solution was shown.
  m_fScoreBrut = m_nEtat == esReussi ? 1.0f : 0.0f;
  return CTypeBase::Desactiver();
}

// ---- view history

void CType4::Serialize(archive::Archive& ar) {
  // Reading must follow the order of writing exactly: flag count, flags, word, mask, clue, extra
  // letters, errors.
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_mot.Dispo().size());
    for (uint8_t b : m_mot.Dispo()) ar << b;
    ar << m_mot.GetMot() << m_mot.GetMasque() << m_strIndice << m_mot.GetExtra() << int32_t(m_mot.GetErreurs());
    return;
  }
  const uint64_t n = ar.ReadCount(1);
  std::vector<uint8_t> dispo(static_cast<size_t>(n));
  for (uint8_t& b : dispo) ar >> b;
  std::string mot, masque, extra;
  int32_t erreurs = 0;
  ar >> mot >> masque >> m_strIndice >> extra >> erreurs;
  // A damaged record is brought back in range by the word itself.
  m_mot.Restaurer(mot, masque, extra, erreurs, dispo);
}
