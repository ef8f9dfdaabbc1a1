/*
 * Runs a status panel that is painted inside another view's buffer. Charger attaches it: old
 * timers and text windows go, the pictures are read if the file changed, and new text windows are
 * made. From then on SetEtat changes the colours, timers and flags and asks the view to repaint,
 * while Afficher only turns those fields into pixels. OnTimer works through the same fields for
 * the blink, the end of the red and the return to listening. The view may disappear in between, so
 * VueVivante is asked before it is used.
 */
#include "speech/reco/PaveReco.h"

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "screens/skin/ZBmp.h"
#include "screens/vue/BufferView.h"
#include "screens/vue/Sprite.h"

namespace {

// With no display configuration set, a default one names the file.
std::string FichierPave() {
  if (BaseConfig* c = ConfigEcran()) return c->GetFichierEcran(CPaveReco::kNom);
  BaseConfig defaut;
  return defaut.GetFichierEcran(CPaveReco::kNom);
}

// A copy of the picture of sprite `numero`, keeping the colour it leaves out.
std::unique_ptr<gfx::Img> ImageSprite(const CStorage& fichier, int numero, const std::string& nom) {
  std::unique_ptr<CSprite> s(LireSprite(fichier, numero));
  // An absent or empty picture throws, which stops ChargerImages before it stores any picture.
  if (!s->GetImage() || s->GetImage()->IsEmpty())
    throw base::FileException(base::FileException::genericException, -1, nom + "/" + std::to_string(numero));
  return std::make_unique<gfx::Img>(*s->GetImage());
}

}  // namespace

CPaveReco::CPaveReco() = default;

CPaveReco::~CPaveReco() { m_fenetres.SupprimerTout(); }

bool CPaveReco::Minuteur() {
  // The panel's timers need a window of the kit; it is made, hidden, on first use.
  if (IsCreated()) return true;
  return Create(nullptr, {0, 0, 0, 0}, 0, "PaveReco", false);
}

void CPaveReco::ArreterMinuteurs() {
  if (!IsCreated()) return;
  KillTimer(kTimerClignotement);
  KillTimer(kTimerRestauration);
  KillTimer(kTimerRetour);
}

bool CPaveReco::VueVivante() const {
  // The handle is looked up again and compared with the pointer without dereferencing it, so a
  // destroyed view, or a handle since given to another window, reads as gone.
  return m_pVue && m_hVue && ui::Window::FromHandle(m_hVue) == m_pVue;
}

CDibDC* CPaveReco::Buffer() const {
  // A buffer given to Charger takes precedence and is used even when the view is gone.
  if (m_pDC) return m_pDC;
  return VueVivante() ? m_pVue->GetBuffer() : nullptr;
}

void CPaveReco::Invalider(const gfx::Rect& r, bool maintenant) {
  if (!VueVivante()) return;
  m_pVue->Invalider(r);
  if (maintenant) m_pVue->Rafraichir();
}

gfx::Rect CPaveReco::GetPlace(int place) const {
  const gfx::Point o = m_rect.TopLeft();
  // The light is placed inside marker place 2021, itself placed in the panel: light at (4, 4),
  // place at (10, 30) and panel at (100, 50) give (114, 84).
  if (place == kZoneClignotement) return m_clignotement.Offset(m_places[1].TopLeft()).Offset(o);
  if (place >= kPlacePret && place <= kPlaceMessage) return m_places[place - kPlacePret].Offset(o);
  return {};
}

gfx::Color CPaveReco::GetCouleur(int fenetre) const {
  return fenetre >= kFenPret && fenetre <= kFenMessage ? m_couleurs[fenetre - kFenPret] : kNoir;
}

CFenTexte* CPaveReco::GetFenetre(int fenetre) const {
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (int(f->GetDlgCtrlID()) == fenetre) return f;
  return nullptr;
}

void CPaveReco::Colorer(int index, gfx::Color c) {
  // The colour is kept even when the window does not exist; CreerFenetres applies it later.
  m_couleurs[index] = c;
  if (CFenTexte* f = GetFenetre(kFenPret + index)) f->SetCouleurs(c, kSansFond);
}

void CPaveReco::ChargerImages(const std::string& fichier) {
  // The name is cleared first and set again last, so a reading that fails midway leaves no match
  // and the next Charger reads the file again.
  m_strFichier.clear();
  m_pFond.reset();
  m_pMarque.reset();
  m_pMessage.reset();
  CStorage stockage;
  stockage.OuvrirFichier(fichier, false, true);
  m_places[1] = stockage.LireRectElement(kPlaceEcoute);
  m_places[0] = stockage.LireRectElement(kPlacePret);
  m_places[2] = stockage.LireRectElement(kPlaceMessage);
  m_clignotement = stockage.LireRectElement(kZoneClignotement);
  for (int i = 0; i < 3; ++i) m_textes[i] = stockage.LireRectElement(kFenPret + i);
  auto fond = std::make_unique<gfx::Img>();
  {
    CStream flux;
    flux.Ouvrir(stockage, "IMAGE");
    ZBmp z;
    z.Lire(flux);
    z.GetFrame(0, *fond);
  }
  fond->SetTransparent(gfx::Img::COPAQUE);
  auto message = ImageSprite(stockage, kSpriteMessage, fichier);
  auto marque = ImageSprite(stockage, kSpriteMarque, fichier);
  m_pFond = std::move(fond);
  m_pMessage = std::move(message);
  m_pMarque = std::move(marque);
  m_strFichier = fichier;
}

void CPaveReco::CreerFenetres() {
  if (!VueVivante()) return;
  static constexpr unsigned kTextes[3] = {kTextePret, kTexteEcoute, kTexteTraitement};
  const gfx::Point o = m_rect.TopLeft();
  for (int i = 0; i < 3; ++i) {
    // The window's id is its element number, 2010 to 2012, which is how GetFenetre finds it.
    CFenTexte* f = m_fenetres.CreerFenTexte(m_textes[i].Offset(o), ui::UINT(kFenPret + i), m_pVue, kPolice, 0, 1, 0, 1);
    if (!f) continue;
    f->SetCouleurs(m_couleurs[i], kSansFond);
    f->SetTexte(i == 2 ? m_strMessage : ChargerChaine(kTextes[i]), &TheTablePolices()[kPolice], 0, true, nullptr, false);
  }
}

void CPaveReco::Charger(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode) {
  // Timers and windows of the former attachment go first, while the fields still describe it.
  ArreterMinuteurs();
  m_fenetres.SupprimerTout();
  m_pVue = vue;
  m_hVue = vue ? vue->GetSafeHwnd() : 0;
  m_pDC = dc;
  m_rect = rect;
  m_bRetour = mode == 1;
  m_nEtat = kInactif;
  m_strMessage = ChargerChaine(kTexteTraitement);
  m_couleurs[0] = m_bRetour ? kGris : kNoir;
  m_couleurs[1] = m_couleurs[2] = kNoir;
  m_bMarque = false;
  m_bMessage = m_bMessageRouge = false;
  const std::string fichier = FichierPave();
  try {
    if (fichier != m_strFichier) ChargerImages(fichier);
  } catch (...) {
    // Half-read pictures are not shown: the screen gets the file's exception, the panel nothing.
    m_pVue = nullptr;
    m_hVue = 0;
    m_pDC = nullptr;
    throw;
  }
  CreerFenetres();
  Invalider(m_rect, false);
}

void CPaveReco::Detacher() {
  // The repaint has to be asked for while the view is still known; after the pointers are cleared
  // Invalider does nothing.
  Invalider(m_rect, false);
  ArreterMinuteurs();
  m_fenetres.SupprimerTout();
  m_pVue = nullptr;
  m_hVue = 0;
  m_pDC = nullptr;
}

void CPaveReco::SetEtat(int etat) {
  if (!VueVivante()) return;
  // A new take (recording, then processing) ends the message that stood for the last one.
  if (etat == kEnregistrement || etat == kTraitement) m_bMessage = m_bMessageRouge = false;
  // All three lines return to their resting colour before the switch lights the current one. A
  // message still in its red period stays red: going back to listening after 500 ms leaves it red
  // until the 2000 ms timer fires.
  Colorer(0, m_bRetour ? kGris : kNoir);
  Colorer(1, kNoir);
  Colorer(2, m_bMessage && m_bMessageRouge ? kRouge : kNoir);
  m_nEtat = etat;
  if (IsCreated()) {
    if (etat != kEnregistrement) KillTimer(kTimerClignotement);
    // A message's own timers end with it: a late recolouring would darken the processing line.
    if (etat != kMessage) KillTimer(kTimerRetour);
    // While a message stands, this timer must survive the change of state, or the line would never
    // turn black.
    if (!m_bMessage) KillTimer(kTimerRestauration);
  }
  m_bMarque = etat >= kPret && etat <= kMessage;
  switch (etat) {
    case kPret:
      Colorer(0, kBlanc);
      break;
    case kEcoute:
      Colorer(1, kBlanc);
      break;
    case kEnregistrement:
      Colorer(1, kBlanc);
      if (Minuteur()) SetTimer(kTimerClignotement, kPeriodeClignotement);
      break;
    case kTraitement:
      Colorer(2, kBlanc);
      m_strMessage = ChargerChaine(kTexteTraitement);
      if (CFenTexte* f = GetFenetre(kFenMessage))
        f->SetTexte(m_strMessage, &TheTablePolices()[kPolice], 0, true, nullptr, true);
      break;
    case kMessage:
      m_bMessage = m_bMessageRouge = true;
      Colorer(2, kRouge);
      if (Minuteur()) {
        SetTimer(kTimerRestauration, kDelaiRestauration);
        // Back to listening once the learner had time to read it.
        if (m_bRetour && m_bRetourMessage) SetTimer(kTimerRetour, kDelaiRetour);
      }
      break;
    default:
      break;
  }
  Invalider(m_rect, true);
}

void CPaveReco::EcrireMessage(const std::string& texte) {
  m_strMessage = texte;
  if (CFenTexte* f = GetFenetre(kFenMessage)) f->SetTexte(texte, &TheTablePolices()[kPolice], 0, true, nullptr, true);
}

void CPaveReco::AfficherMessage(const std::string& texte, bool retour) {
  // The text is written before the state changes, because SetEtat repaints at once.
  EcrireMessage(texte);
  m_bRetourMessage = retour;
  SetEtat(kMessage);
  // The choice holds for one message only; SetEtat has read it by now, and the default returns.
  m_bRetourMessage = true;
}

void CPaveReco::AfficherNote(const std::string& texte) {
  if (!VueVivante()) return;
  // With the flags cleared first, SetEtat colours the line black and stops the timer of an earlier
  // message.
  m_bMessage = m_bMessageRouge = false;
  EcrireMessage(texte);
  SetEtat(kInactif);
}

void CPaveReco::AnnulerRetour() {
  if (IsCreated()) KillTimer(kTimerRetour);
}

void CPaveReco::AfficherRejet() { AfficherMessage(ChargerChaine(kTexteRejet)); }

void CPaveReco::Afficher(const gfx::Rect* clip) {
  CDibDC* dc = Buffer();
  if (!dc || !m_pFond) return;
  gfx::Rect zone = clip ? m_rect.Intersect(*clip) : m_rect;
  if (zone.IsEmpty()) return;
  // The fields are in view coordinates; the view's origin shifts them to the buffer's.
  const gfx::Point origine = VueVivante() ? m_pVue->GetOrigine() : gfx::Point{0, 0};
  gfx::Img& buffer = dc->GetImage();
  const gfx::Point o = m_rect.TopLeft();
  // Copies the part of `image` placed at `place` (view coordinates) that lies in the zone, from
  // the picture's point `source`.
  auto copier = [&](const gfx::Img& image, const gfx::Rect& place, gfx::Point source) {
    const gfx::Rect r = place.Intersect(zone);
    if (r.IsEmpty()) return;
    // The source moves by what the clip cut off: a picture placed at x = 100 in a zone starting at
    // 110 is read from its column 10.
    const gfx::Point s{source.x + r.left - place.left, source.y + r.top - place.top};
    buffer.CopyBits(r.left + origine.x, r.top + origine.y, image, gfx::Rect(s, r.GetSize()));
  };
  copier(*m_pFond, m_rect, {0, 0});
  const gfx::Img* marque = m_nEtat == kMessage ? m_pMessage.get() : m_pMarque.get();
  // Ready uses the first place, listening and recording the second, processing and message the
  // third; when idle the value is not used.
  const int place = m_nEtat == kPret ? 0 : (m_nEtat == kEcoute || m_nEtat == kEnregistrement) ? 1 : 2;
  // A message kept while the panel listens again keeps its light on its line.
  if (m_bMessage && m_nEtat != kMessage && m_pMessage) {
    const gfx::Rect r = m_places[2].Offset(o);
    copier(*m_pMessage, {r.TopLeft(), m_pMessage->GetSize()}, {0, 0});
  }
  if (m_nEtat >= kPret && m_nEtat <= kMessage && marque) {
    const gfx::Rect r = m_places[place].Offset(o);
    copier(*marque, {r.TopLeft(), marque->GetSize()}, {0, 0});
    // While recording the light goes dark in turn: the background under it shows.
    if (m_nEtat == kEnregistrement && !m_bMarque) {
      const gfx::Rect lumiere = GetPlace(kZoneClignotement);
      // The background starts at the panel's corner, so the light's offset from that corner is
      // also its position in the picture.
      copier(*m_pFond, lumiere, lumiere.TopLeft() - o);
    }
  }
  // The texts come last, over the background and the markers.
  if (VueVivante()) m_fenetres.Dessiner(dc, origine.x, origine.y, &zone, nullptr);
}

void CPaveReco::OnTimer(ui::UINT id) {
  if (id == kTimerClignotement) {
    // A tick that arrives after recording has ended, or after the view has gone, stops the blink.
    if (m_nEtat != kEnregistrement || !VueVivante()) {
      KillTimer(id);
      return;
    }
    m_bMarque = !m_bMarque;
    // Only the light is drawn again.
    Invalider(GetPlace(kZoneClignotement), true);
  } else if (id == kTimerRestauration) {
    // A timer repeats until it is killed, so killing it here makes it fire once.
    KillTimer(id);
    // Cleared even without a view, so that a later SetEtat does not bring the red back.
    m_bMessageRouge = false;
    if (!VueVivante()) return;
    Colorer(2, kNoir);
    Invalider(m_rect, true);
  } else if (id == kTimerRetour) {
    KillTimer(id);
    // Only a panel still showing the message goes back to listening; the message itself stays on
    // its line, since kEcoute does not clear m_bMessage.
    if (m_nEtat == kMessage) SetEtat(kEcoute);
  }
}
