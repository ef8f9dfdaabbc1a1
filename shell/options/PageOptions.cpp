/*
 * Edits the settings through skin controls. Demarrer fills the controls from the settings, OnChar
 * keeps dependent controls in step with a click, and Lire copies the controls back at each button
 * release and when the page stops. The base class adds what is painted over the skin: slider
 * values, the input level bar and the notice shown without a microphone. Lire does nothing while
 * the page has no controls, so a page not yet started, or already stopped, cannot overwrite the
 * settings.
 */
#include "shell/options/PageOptions.h"

#include <algorithm>

#include "coursedata/config/Preferences.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Text.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "screens/fonts/Texte.h"
#include "shell/home/AppAccueil.h"
#include "shell/options/MesureNiveau.h"
#include "shell/options/ReglagesOptions.h"
#include "shell/options/VueOptions.h"

VLS_IMPLEMENT_SERIAL(CPageOptions, CVueSprite, 1)
VLS_IMPLEMENT_SERIAL(CPageDialPro, CPageOptions, 1)
VLS_IMPLEMENT_SERIAL(CPageExercices, CPageOptions, 1)

namespace {
std::function<bool()> g_detecteurMpeg;
}  // namespace

// ---- CPageOptions

CPageOptions::CPageOptions() : CPageOptions("OptDl") {}
CPageOptions::CPageOptions(const char* nom) : CVueSprite(nom, kGabaritDefaut) {}
CPageOptions::~CPageOptions() = default;

// Inside an options screen the pages share that screen's settings. A page standing alone reads its
// own copy from the preferences at first use and keeps it; OnLButtonUp does not save that copy.
ReglagesOptions& CPageOptions::Reglages() {
  if (m_pOptions) return m_pOptions->GetReglages();
  if (!m_pPropres) {
    m_pPropres = std::make_unique<ReglagesOptions>();
    m_pPropres->Lire(CVueOptions::Preferences());
  }
  return *m_pPropres;
}

bool CPageOptions::IsVerrouille() { return CVueOptions::Preferences().GetBool("PRO", "IsFixOptions", false); }

gfx::Rect CPageOptions::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  Charger(FichierEcranCourant(m_strSkin));
  // Null when the parent is not an options screen, which makes Reglages fall back on the page's
  // own copy.
  m_pOptions = dynamic_cast<CVueOptions*>(GetParent());
  return r;
}

void CPageOptions::PreCharger(CStorage& stockage) { stockage.Descendre(GetNomEcran(), false, true); }

bool CPageOptions::Arreter() {
  // The controls must be read before they are emptied, since they hold the last state of the
  // settings.
  Lire();
  ArreterMesure();
  m_controles.Vider();
  m_valeurs.clear();
  return CVueSprite::Arreter();
}

// Null when the id is absent or belongs to another kind of control, so callers test the result of
// these three lookups.
CCheckButton* CPageOptions::Case(int id) const { return dynamic_cast<CCheckButton*>(m_controles.Chercher(id)); }
CSlideButton* CPageOptions::Glissiere(int id) const { return dynamic_cast<CSlideButton*>(m_controles.Chercher(id)); }
CPushButton* CPageOptions::Poussoir(int id) const { return dynamic_cast<CPushButton*>(m_controles.Chercher(id)); }

CCheckButton* CPageOptions::AjouterCase(int id, bool coche) {
  auto* c = new CCheckButton(&m_adaptateur, id);
  m_controles.Ajouter(c);
  c->SetCoche(coche);
  return c;
}

CSlideButton* CPageOptions::AjouterGlissiere(int id, int piste, int minimum, int maximum, int valeur, bool libre) {
  gfx::Rect r;
  try {
    r = m_stockage.LireRectElement(piste);
  } catch (...) {
    r = {};  // no track: the knob stays where the skin put it
  }
  auto* s = new CSlideButton(&m_adaptateur, id, r.left, r.top, r.right, r.bottom);
  m_controles.Ajouter(s);
  s->SetPlage(minimum, maximum);
  s->SetGlisseLibre(libre);
  s->SetValeur(valeur);
  // Registers the slider for DessinerValeurs. The pair is the value and active state last drawn,
  // by which RafraichirValeurs detects a change.
  m_valeurs[id] = {valeur, true};
  Invalider(RectValeur(*s));
  return s;
}

CPushButton* CPageOptions::AjouterPoussoir(int id) {
  auto* p = new CPushButton(&m_adaptateur, id);
  m_controles.Ajouter(p);
  return p;
}

void CPageOptions::Activer(int id, bool actif) {
  CCtrl* c = m_controles.Chercher(id);
  if (!c) return;
  c->SetActif(actif);
  // The caption goes grey with it: the one inside the control's picture, or the one that shows
  // the control's own text (a slider's, above its track).
  for (CFenTexte* f : m_fenetres.GetFenetres()) {
    // The caption's centre is tested, not its whole rectangle, so a caption wider than its button
    // still matches: one from 100 to 140 across and 20 to 40 down is tested at (120, 30).
    const gfx::Rect r = f->GetRectInParent();
    if (c->GetRect().Contains({(r.left + r.right) / 2, (r.top + r.bottom) / 2}) || f->GetContexte() == id)
      f->SetCouleurs(actif ? kCouleurLegende : kCouleurLegendeGrise, gfx::CLR_INVALID);
  }
  // A slider's number changes colour with its active state, so it needs redrawing even when the
  // value is the same.
  RafraichirValeurs();
}

gfx::Rect CPageOptions::RectValeur(const CSlideButton& s) {
  // With a track ending at 200 and 16 high, and a knob 20 wide, the number starts at 200 + 10 + 4
  // = 214 and its place is 24 wide.
  const gfx::Rect& piste = s.GetPiste();
  // Past the knob at the track's end, whose middle stands on the last step.
  const int gauche = piste.right + s.GetRect().Width() / 2 + piste.Height() / 4;
  return {gauche, piste.top, gauche + piste.Height() * 3 / 2, piste.bottom};
}

// Only asks for the redraw. The remembered pair is updated when the number is really painted.
void CPageOptions::RafraichirValeurs() {
  for (auto& [id, montre] : m_valeurs)
    if (const CSlideButton* s = Glissiere(id); s && montre != std::pair{s->GetValeur(), s->IsActif()})
      Invalider(RectValeur(*s));
}

void CPageOptions::DessinerValeurs(const gfx::Rect* r) {
  const CPolice& police = TheTablePolices()[kPoliceValeur];
  if (!m_pDC || !police.IsValide()) return;
  gfx::Canvas dc(*m_pDC);
  const gfx::Point o = m_pDC->GetOrigin();
  // Moves the canvas to the view's origin, so that the clip and the number's place can be used in
  // view coordinates.
  dc.SetOrigin({o.x + m_origine.x, o.y + m_origine.y});
  if (r) dc.IntersectClip(*r);
  for (auto& [id, montre] : m_valeurs) {
    const CSlideButton* s = Glissiere(id);
    if (!s) continue;
    const gfx::Rect place = RectValeur(*s);
    // A number outside the redrawn zone keeps its old pair, so it still counts as changed and will
    // be invalidated again.
    if (r && !r->Intersects(place)) continue;
    montre = {s->GetValeur(), s->IsActif()};
    police.Dessiner(dc, place.left, place.top + (place.Height() - police.GetHauteur()) / 2,
                    std::to_string(s->GetValeur()), 0, s->IsActif() ? kCouleurLegende : kCouleurLegendeGrise);
  }
}

bool CPageOptions::Coche(int id) const {
  const CCheckButton* c = Case(id);
  return c && c->IsCoche();
}

// Sets the clicked box as well as clearing the others, so a click on the box already checked
// cannot leave the group empty. Ids without a check box are skipped.
void CPageOptions::SeulCoche(std::initializer_list<int> groupe, int id) {
  for (int g : groupe)
    if (CCheckButton* c = Case(g)) c->SetCoche(g == id);
}

ui::LRESULT CPageOptions::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  // Here the message carries the id of a control in w, not a character, and it is not passed on to
  // the base class.
  if (msg == ui::WM_CHAR) {
    OnChar(int(w));
    RafraichirValeurs();
    return 0;
  }
  return CVueSprite::WindowProc(msg, w, l);
}

void CPageOptions::OnMouseMove(ui::UINT flags, gfx::Point p) {
  m_controles.OnMouseMove(p, (flags & ui::MK_LBUTTON) != 0);
  RafraichirValeurs();
}
void CPageOptions::OnLButtonDown(ui::UINT, gfx::Point p) {
  // The controls only take a press they saw the pointer come over: a press with no move before it
  // (a touch screen, queued input whose moves come last) passes over the point first.
  m_controles.OnMouseMove(p, false);
  m_controles.OnLButtonDown(p);
}

void CPageOptions::OnLButtonUp(ui::UINT, gfx::Point p) {
  // The controls take the release before Lire reads them, so the settings saved below include its
  // effect.
  m_controles.OnLButtonUp(p);
  RafraichirValeurs();
  Lire();
  if (m_pOptions) m_pOptions->EnregistrerReglages();
}

void CPageOptions::DemarrerMesure() {
  IMesureNiveau* mesure = GetMesureNiveau();
  if (m_nTimerNiveau != 0) return;
  // Read before the meter is tried, because the notice of the failure path is placed from this
  // rectangle.
  LireRectMesure();
  if (!mesure || !mesure->DemarrerMesure()) {
    m_bSansMicro = true;
    Invalider(RectSansMicro());
    return;
  }
  // Asks for the redraw of the area where the notice of an earlier failed try still stands.
  if (m_bSansMicro) Invalider(RectSansMicro());
  m_bSansMicro = false;
  m_nLectures = 0;
  m_nTimerNiveau = int(SetTimer(kTimerMesure, kPeriodeMesure));
  // Without a timer no tick would ever end the measure, so the meter just started is stopped at
  // once.
  if (m_nTimerNiveau == 0) {
    mesure->ArreterMesure();
    return;
  }
}

void CPageOptions::LireRectMesure() {
  try {
    m_rectMesure = m_stockage.LireRectElement(kBoutonMesure);
  } catch (...) {
    m_rectMesure = {};
  }
}

gfx::Rect CPageOptions::RectSansMicro() const {
  // No meter frame in the skin: the empty result makes DessinerZone leave the notice out.
  if (m_rectMesure.IsEmpty()) return {};
  // Over the meter's frame, a line of body text high, between the caption above and the row below.
  const int h = TheTablePolices()[kPoliceSansMicro].GetHauteur();
  // For a frame from 10 to 110 across and 40 to 60 down, and text 15 high, the middle is 50 and
  // the margin 5: the notice covers 5 to 115 across and 40 to 60 down.
  const int milieu = (m_rectMesure.top + m_rectMesure.bottom) / 2, bord = std::max(2, m_rectMesure.Height() / 4);
  return {m_rectMesure.left - bord, milieu - h * 2 / 3, m_rectMesure.right + bord, milieu + h * 2 / 3};
}

void CPageOptions::ArreterMesure() {
  // Arreter calls this whether or not a measure is running, so the meter is stopped only if this
  // page started it.
  if (m_nTimerNiveau == 0) return;
  KillTimer(ui::UINT(m_nTimerNiveau));
  if (IMesureNiveau* mesure = GetMesureNiveau()) mesure->ArreterMesure();
  m_nNiveau = 0;
  m_nTimerNiveau = 0;
}

void CPageOptions::OnTimer(ui::UINT id) {
  if (m_nTimerNiveau != 0 && int(id) == m_nTimerNiveau) {
    // Each tick takes one reading until kLecturesMesure are done; the tick after the last one ends
    // the measure. The button comes back only if recognition is still checked.
    if (m_nLectures < kLecturesMesure) {
      IMesureNiveau* mesure = GetMesureNiveau();
      m_nNiveau = mesure ? mesure->GetNiveauBruit(1) : 0;
    } else {
      ArreterMesure();
      Activer(kBoutonMesure, Coche(CPageDialPro::kReco));
    }
    // Done on the last tick too, which wipes the bar once the timer is gone.
    Invalider(m_rectMesure);
    ++m_nLectures;
  }
  CVueSprite::OnTimer(id);
}

// A level at or under kNiveauMin gives no width and one at or over kNiveauMax the full width;
// halfway between them, a frame 80 wide gives 40.
int CPageOptions::LargeurBarre(int niveau, int largeur) {
  niveau = std::clamp(niveau, kNiveauMin, kNiveauMax);
  const double f = double(niveau - kNiveauMin) / double(kNiveauMax - kNiveauMin);
  return int(f * largeur);
}

gfx::Color CPageOptions::CouleurBarre(int niveau) {
  niveau = std::clamp(niveau, kNiveauMin, kNiveauMax);
  const double f = double(niveau - kNiveauMin) / double(kNiveauMax - kNiveauMin);
  // Yellow for the lowest third of the range, orange for the middle one, red above. The whole bar
  // takes the colour of the current level.
  if (f < 0.33) return gfx::PALETTERGB(255, 244, 1);
  if (f < 0.66) return gfx::PALETTERGB(255, 122, 1);
  return gfx::PALETTERGB(255, 1, 1);
}

void CPageOptions::DessinerZone(const gfx::Rect* r) {
  // The skin is drawn first, since the numbers, the notice and the bar lie on top of it.
  CVueSprite::DessinerZone(r);
  DessinerValeurs(r);
  if (m_bSansMicro && m_pDC) {
    const gfx::Rect place = RectSansMicro();
    if (!place.IsEmpty() && (!r || r->Intersects(place))) {
      gfx::Canvas dc(*m_pDC);
      const gfx::Point o = m_pDC->GetOrigin();
      dc.SetOrigin({o.x + m_origine.x, o.y + m_origine.y});
      if (r) dc.IntersectClip(*r);
      dc.FillSolidRect(place, teinte::Palette(teinte::kBlanc));
      CTexte t;
      t.SetMiseEnPage(place.Width(), place.Height(), false, 1, true, false);
      const CPolice& police = TheTablePolices()[kPoliceSansMicro];
      t.SetPolice(police);
      t.SetCouleurs(kCouleurSansMicro, CTexte::kAucuneCouleur, CTexte::kAucuneCouleur);
      t.Composer(ChargerChaine(kTexteSansMicro), &police, 0, true);
      t.Dessiner(dc, place.left, place.top);
    }
  }
  // A level of 0 draws nothing: it is the state after a stop as well as a silent reading.
  if (m_nTimerNiveau == 0 || !m_pDC || m_nNiveau == 0) return;
  m_nNiveau = std::clamp(m_nNiveau, kNiveauMin, kNiveauMax);
  gfx::Rect barre = m_rectMesure;
  barre.right = barre.left + LargeurBarre(m_nNiveau, m_rectMesure.Width());
  // This fill goes straight to the DC and not through a canvas moved to the view's origin, so the
  // rectangle itself is shifted.
  barre = barre.Offset(m_origine.x, m_origine.y);
  m_pDC->FillSolidRect(barre, CouleurBarre(m_nNiveau));
}

// ---- CPageDialPro

void CPageDialPro::SetDetecteurMpeg(std::function<bool()> detecteur) { g_detecteurMpeg = std::move(detecteur); }

bool CPageDialPro::IsMpegDisponible() {
  // An installed detector decides alone; the driver lists are searched only without one. Names are
  // compared in capitals, so "DirectShow" matches too.
  if (g_detecteurMpeg) return g_detecteurMpeg();
  std::vector<std::string> amicaux, noms;
  ListerPilotesVideo(&amicaux, &noms);
  for (const std::vector<std::string>* liste : {&amicaux, &noms})
    for (const std::string& n : *liste) {
      const std::string m = base::UpperAscii(n);
      if (m.find("MPEG") != std::string::npos || m.find("DIRECTSHOW") != std::string::npos ||
          m.find("ACTIVEMOVIE") != std::string::npos)
        return true;
    }
  return false;
}

CPageDialPro::CPageDialPro() : CPageOptions("OptDl") {}

bool CPageDialPro::Demarrer() {
  ReglagesOptions& r = Reglages();
  const bool mpeg = IsMpegDisponible();
  // Changes the setting and not just the boxes: the AVI box is then the one checked below, and
  // Lire finds the same format.
  if (!mpeg) r.formatVideo = 0;
  const bool verrou = IsVerrouille();
  Geler();
  m_controles.Vider();
  AjouterGlissiere(kVolume, kPisteVolume, 0, 10, r.volume, true);
  // The volume slider shows its value but cannot be moved when the preferences do not let the
  // program adapt the mixer.
  if (!CVueOptions::Preferences().GetAdaptMixer()) Activer(kVolume, false);
  AjouterCase(kSons, r.sonsReponse);
  AjouterCase(kVoixLente, r.voixLente);
  AjouterGlissiere(kVitesse, kPisteVitesse, 0, 7, r.vitesse, true);
  Activer(kVitesse, r.voixLente);
  AjouterCase(kAvi, r.formatVideo == 0);
  AjouterCase(kMpeg, r.formatVideo == 1);
  if (!mpeg) Activer(kMpeg, false);
  AjouterCase(kReco, r.reconnaissance);
  AjouterPoussoir(kBoutonMesure);
  AjouterCase(kTonalite, r.tonalite);
  AjouterGlissiere(kAcceptation, kPisteAcceptation, 1, 7, r.acceptation, false);
  // The level button, the tone box and the acceptance slider serve recognition only; OnChar
  // applies the same rule when its box is clicked.
  for (int id : {int(kBoutonMesure), kTonalite, kAcceptation}) Activer(id, r.reconnaissance);
  AjouterCase(kCourbe1, r.affichageCourbe == 1);
  AjouterCase(kCourbe2, r.affichageCourbe == 2);
  AjouterCase(kCourbe3, r.affichageCourbe == 3);
  // Comes after the dependent controls are set, so that the lock wins over what they were just
  // given. The volume and the video format are not in the list and keep their state.
  if (verrou)
    for (int id : {kSons, kVoixLente, kVitesse, kReco, int(kBoutonMesure), kTonalite, kAcceptation, kCourbe1, kCourbe2, kCourbe3})
      Activer(id, false);
  Degeler();
  return true;
}

void CPageDialPro::Lire() {
  // With no controls each box would read as unchecked, and the settings would be lost.
  if (m_controles.GetCount() == 0) return;
  ReglagesOptions& r = Reglages();
  const CSlideButton* volume = Glissiere(kVolume);
  r.volume = int16_t(volume ? volume->GetValeur() : 0);
  r.sonsReponse = Coche(kSons);
  r.voixLente = Coche(kVoixLente);
  if (const CSlideButton* s = Glissiere(kVitesse)) r.vitesse = s->GetValeur();
  r.formatVideo = Coche(kMpeg) ? 1 : 0;
  r.reconnaissance = Coche(kReco);
  // Without recognition the picture and word setting is forced on, and the exercises page greys
  // its box to match.
  if (!r.reconnaissance) r.imageMotOral = true;
  r.tonalite = Coche(kTonalite);
  if (const CSlideButton* s = Glissiere(kAcceptation)) r.acceptation = int16_t(s->GetValeur());
  // The value kept when none of the three boxes is checked.
  r.affichageCourbe = 3;
  if (Coche(kCourbe1)) r.affichageCourbe = 1;
  if (Coche(kCourbe2)) r.affichageCourbe = 2;
  if (Coche(kCourbe3)) r.affichageCourbe = 3;
}

void CPageDialPro::OnChar(int id) {
  switch (id) {
    case kAvi:
    case kMpeg:
      SeulCoche({kAvi, kMpeg}, id);
      break;
    case kReco:
      for (int d : {int(kBoutonMesure), kTonalite, kAcceptation}) Activer(d, Coche(kReco));
      break;
    case kBoutonMesure:
      // Once a measure has started the button is greyed, until OnTimer ends the measure and gives
      // it back.
      if (!IsMesureEnCours()) DemarrerMesure();
      // Without a microphone the button stays, for a try once one is plugged in.
      Activer(kBoutonMesure, IsSansMicro() && !IsMesureEnCours());
      break;
    case kCourbe1:
    case kCourbe2:
    case kCourbe3:
      SeulCoche({kCourbe1, kCourbe2, kCourbe3}, id);
      break;
    case kVoixLente:
      Activer(kVitesse, Coche(kVoixLente));
      // Checking the slow voice moves the speed to 4, in the middle of its track; unchecking it
      // moves the speed to 7, the end of the range, and greys the slider.
      if (CSlideButton* s = Glissiere(kVitesse)) s->SetValeur(Coche(kVoixLente) ? 4 : 7);
      break;
    default:
      break;
  }
}

// ---- CPageExercices

CPageExercices::CPageExercices() : CPageOptions("OptRe") {}

bool CPageExercices::Demarrer() {
  ReglagesOptions& r = Reglages();
  const bool verrou = IsVerrouille();
  Geler();
  m_controles.Vider();
  AjouterCase(kIdentification, r.identification);
  AjouterCase(kImageMot, r.imageMotOral);
  // Recognition is set on the other page; without it this box shows its state but takes no click.
  if (!r.reconnaissance) Activer(kImageMot, false);
  AjouterCase(kImages2, r.nbImages == 2);
  AjouterCase(kImages3, r.nbImages == 3);
  AjouterCase(kImages4, r.nbImages == 4);
  // The number of pictures can be chosen only while the picture and word box is checked.
  for (int id : {kImages2, kImages3, kImages4}) Activer(id, r.imageMotOral);
  AjouterCase(kDicteeNon, !r.dictee);
  AjouterCase(kDicteeOui, r.dictee);
  AjouterCase(kMinutes, r.exercicesMinutes);
  AjouterGlissiere(kFacteur, kPisteFacteur, 2, 20, r.facteurTemps, true);
  Activer(kFacteur, r.exercicesMinutes);
  AjouterCase(kQcm, r.dialoguesQcm);
  for (int id : {kFausses1, kFausses2, kFausses3, kFausses4}) {
    // The count comes from the distance between ids, so the four must stay consecutive: kFausses3
    // stands for 3. A setting outside 1 to 4 checks no box, and Lire then falls back to 3.
    AjouterCase(id, r.nbFausses == id - kFausses1 + 1);
    Activer(id, r.dialoguesQcm);
  }
  // Unlike the first page, the lock greys each control here, after the rules above have set them.
  if (verrou)
    for (int id : {kIdentification, kImageMot, kImages2, kImages3, kImages4, kDicteeNon, kDicteeOui, kMinutes, kFacteur,
                   kQcm, kFausses1, kFausses2, kFausses3, kFausses4})
      Activer(id, false);
  Degeler();
  return true;
}

void CPageExercices::Lire() {
  // Same guard as on the first page: an emptied page must not write unchecked boxes into the
  // settings.
  if (m_controles.GetCount() == 0) return;
  ReglagesOptions& r = Reglages();
  r.identification = Coche(kIdentification);
  r.imageMotOral = Coche(kImageMot);
  // Three pictures are assumed when no box of the group is checked.
  r.nbImages = 3;
  if (Coche(kImages2)) r.nbImages = 2;
  if (Coche(kImages3)) r.nbImages = 3;
  if (Coche(kImages4)) r.nbImages = 4;
  r.dictee = Coche(kDicteeOui);
  r.exercicesMinutes = Coche(kMinutes);
  const CSlideButton* f = Glissiere(kFacteur);
  r.facteurTemps = f ? f->GetValeur() : 0;
  r.dialoguesQcm = Coche(kQcm);
  r.nbFausses = 3;
  for (int id : {kFausses1, kFausses2, kFausses3, kFausses4})
    if (Coche(id)) r.nbFausses = id - kFausses1 + 1;
}

// The groups of exclusive boxes go through SeulCoche, while the boxes that govern others grey or
// free them; the settings themselves are written later, by Lire.
void CPageExercices::OnChar(int id) {
  switch (id) {
    case kImageMot:
      for (int d : {kImages2, kImages3, kImages4}) Activer(d, Coche(kImageMot));
      break;
    case kImages2:
    case kImages3:
    case kImages4:
      SeulCoche({kImages2, kImages3, kImages4}, id);
      break;
    case kDicteeNon:
    case kDicteeOui:
      SeulCoche({kDicteeNon, kDicteeOui}, id);
      break;
    case kFausses1:
    case kFausses2:
    case kFausses3:
    case kFausses4:
      SeulCoche({kFausses1, kFausses2, kFausses3, kFausses4}, id);
      break;
    case kQcm:
      for (int d : {kFausses1, kFausses2, kFausses3, kFausses4}) Activer(d, Coche(kQcm));
      break;
    case kMinutes:
      Activer(kFacteur, Coche(kMinutes));
      break;
    default:
      break;
  }
}
