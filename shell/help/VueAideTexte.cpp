/*
 * The help viewer screen: it shows either a topic's rich text in a child window or a list of
 * lines, each leading to a topic. m_demande says which page is on show and m_pile holds the pages
 * to go back to; Afficher rebuilds the rest from m_demande. Service requests, list clicks and the
 * page buttons go through Montrer, which stacks the current page first, while going back pops the
 * stack and calls Afficher directly. The list geometry is computed afresh from m_liste, m_nPremier
 * and the loaded rectangles, so drawing and hit testing agree.
 */
#include "shell/help/VueAideTexte.h"

#include <algorithm>
#include <exception>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/CodePage.h"
#include "screens/draw/DibDC.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/cmdline/Trace.h"
#include "shell/help/VueHelp.h"
#include "shell/home/AppAccueil.h"

VLS_IMPLEMENT_SERIAL(CVueAideTexte, CVueSprite, 1)

namespace {
constexpr gfx::Color kEncre = gfx::RGB(0x1b, 0x49, 0x65);
constexpr gfx::Color kTexte = gfx::RGB(0x14, 0x21, 0x3d);
constexpr gfx::Color kBrume = gfx::RGB(0xca, 0xe9, 0xff);
constexpr gfx::Color kCiel = gfx::RGB(0x5f, 0xa8, 0xd3);
constexpr gfx::Color kSoleil = gfx::RGB(0xff, 0xd1, 0x66);
constexpr gfx::Color kGris = gfx::RGB(0x9a, 0xa5, 0xb1);
constexpr gfx::Color kBlanc = gfx::RGB(255, 255, 255);
constexpr int kPoliceInterface = 6;
constexpr int kPasMolette = 120;
}  // namespace

CVueAideTexte::CVueAideTexte() : CVueSprite(kNom, kGabaritDefaut) {}

CVueAideTexte::~CVueAideTexte() {
  // Another viewer may have registered since; only this one's own registration is withdrawn, or
  // the service would keep a dangling pointer.
  if (CServiceAide* s = CServiceAide::Current(); s && s->GetVisionneuse() == this) s->SetVisionneuse(nullptr);
}

const CFichierAide* CVueAideTexte::Fichier() const {
  CServiceAide* s = CServiceAide::Current();
  return s ? s->GetFichier() : nullptr;
}

void CVueAideTexte::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar << uint32_t(m_demande.mode) << m_demande.sujet << uint32_t(m_pile.size());
    for (const DemandeAide& d : m_pile) ar << uint32_t(d.mode) << d.sujet;
  } else {
    uint32_t mode = 0, sujet = 0, n = 0;
    ar >> mode >> sujet >> n;
    // An out-of-range mode is brought down to the last one, so a stored 7 becomes 2. Afficher uses
    // the mode as an index into its three names and relies on this.
    m_demande = {DemandeAide::Mode(std::min<uint32_t>(mode, DemandeAide::kMotsCles)), sujet};
    m_pile.clear();
    // A history file is ours, but its count is still held to what a learner could have made.
    for (uint32_t i = 0; i < std::min<uint32_t>(n, 256); ++i) {
      ar >> mode >> sujet;
      m_pile.push_back({DemandeAide::Mode(std::min<uint32_t>(mode, DemandeAide::kMotsCles)), sujet});
    }
    // Tells Activer to keep the page just read instead of taking the service's request.
    m_bCharge = true;
  }
}

std::string CVueAideTexte::GetTitre() { return ChargerChaine(kTitre); }

bool CVueAideTexte::Activer() {
  CVueSprite::Activer();
  m_bQuitte = false;
  if (!m_rtf.IsCreated()) {
    // Created once, empty and hidden. PostCharger gives it its place, and Afficher shows it only
    // for a topic whose text could be read.
    m_rtf.Creer({0, 0, 0, 0}, this, kIdRtf);
    m_rtf.SetFond(kBlanc);
    m_rtf.ShowWindow(ui::SW_HIDE);
  }
  CServiceAide* s = CServiceAide::Current();
  // Made by the service's request, it shows that request; restored from the history, its own page.
  if (s && !m_bCharge) m_demande = s->GetDemande();
  // From here on the service sends its requests straight to Montrer instead of asking for a new
  // screen.
  if (s) s->SetVisionneuse(this);
  return true;
}

bool CVueAideTexte::Desactiver() {
  if (CServiceAide* s = CServiceAide::Current(); s && s->GetVisionneuse() == this) s->SetVisionneuse(nullptr);
  return CVueSprite::Desactiver();
}

gfx::Rect CVueAideTexte::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(FichierEcranCourant(kNom));
  } catch (...) {
    // Balances the Geler above before the exception leaves, otherwise the view would stay frozen.
    Degeler();
    throw;  // the main window says which file and goes home
  }
  Afficher();
  Degeler();
  return r;
}

void CVueAideTexte::PostCharger(CStorage& stockage) {
  m_rectTitre = stockage.LireRectElement(kRectTitre);
  m_rectCorps = stockage.LireRectElement(kRectCorps);
  m_rectRecherche = stockage.LireRectElement(kRectRecherche);
  m_policeTitre = TheTablePolices()[kPoliceInterface];
  m_policeTitre.SetTaille(14, true);
  m_policeTitre.SetGras(true);
  m_policeListe = TheTablePolices()[kPoliceInterface];
  PoserLegendesAide(*this, stockage, &m_policeListe);
  if (m_rtf.IsCreated()) m_rtf.DeplacerRect(m_rectCorps.left, m_rectCorps.top, m_rectCorps.right, m_rectCorps.bottom);
}

bool CVueAideTexte::Demarrer() {
  SetFocus();
  return true;
}

void CVueAideTexte::Montrer(const DemandeAide& demande) {
  // Asking again for the page on show does nothing, so it is not stacked twice and a word being
  // typed is kept. The header is empty until the first Afficher, and then even an equal request
  // goes through.
  if (demande == m_demande && !m_strEntete.empty()) return;
  m_pile.push_back(m_demande);
  // The stack keeps the 256 latest pages, the same limit Serialize reads back: the 257th push
  // drops the oldest.
  if (m_pile.size() > 256) m_pile.erase(m_pile.begin());
  m_demande = demande;
  m_strRecherche.clear();
  Afficher();
  SetFocus();
}

// Everything tied to the previous page (lines, selection, hover, scroll, text) is reset first, so
// each branch below only fills in what its page needs. The text window stays hidden unless a
// topic's text loads, and the input handlers use its visibility to choose between scrolling text
// and scrolling the list.
void CVueAideTexte::Afficher() {
  Geler();
  m_liste.clear();
  m_nChoix = m_nSurvol = -1;
  m_nPremier = 0;
  m_rtf.Vider();
  m_rtf.ShowWindow(ui::SW_HIDE);
  const CFichierAide* f = Fichier();
  if (!f) {
    m_strEntete = ChargerChaine(kTexteFichier);
  } else if (m_demande.mode == DemandeAide::kSujet) {
    // A missing topic leaves the mode at kSujet but fills the list. Drawing, clicks and keys
    // therefore test m_liste, not the mode, and the contents lines work here too.
    if (const SujetAide* s = f->Trouver(m_demande.sujet)) {
      m_strEntete = s->titre;
      std::string erreur;
      if (m_rtf.SetRtf(s->rtf, &erreur)) m_rtf.ShowWindow(ui::SW_SHOW);
    } else {
      // A number the help does not hold: say so above the contents.
      m_strEntete = ChargerChaine(kTexteAbsent);
      for (const SujetAide* t : f->Sommaire()) m_liste.push_back({t->titre, t->numero});
    }
  } else if (m_demande.mode == DemandeAide::kSommaire) {
    m_strEntete = ChargerChaine(kTexteSommaire);
    for (const SujetAide* t : f->Sommaire()) m_liste.push_back({t->titre, t->numero});
  } else {
    m_strEntete = ChargerChaine(kTexteMotsCles);
    RemplirMotsCles();
  }
  AjusterBoutons();
  Invalider(GetClientRect());
  Degeler();
  // The diagnostic trace names the page shown, so a script run can tell what opened.
  static const char* const kModes[] = {"topic", "contents", "keywords"};
  EcrireTrace("help viewer: %s %u \"%s\", %zu lines\n", kModes[m_demande.mode], unsigned(m_demande.sujet),
              m_strEntete.c_str(), m_liste.size());
}

// Rebuilds the lines for the word typed so far; an empty word lists all keywords. The scroll
// returns to the top because the old position may lie past the end of a shorter result.
void CVueAideTexte::RemplirMotsCles() {
  m_liste.clear();
  m_nPremier = 0;
  m_nSurvol = -1;
  if (const CFichierAide* f = Fichier()) {
    for (const MotCleAide& m : f->ChercherMotsCles(m_strRecherche)) {
      const SujetAide* s = f->Trouver(m.sujet);
      std::string texte = m.mot;
      // The same keyword in several topics: each line says which.
      if (s) texte += "  -  " + s->titre;
      m_liste.push_back({texte, m.sujet});
    }
  }
  // The first match is selected, so Enter opens it without any arrow key.
  m_nChoix = m_liste.empty() ? -1 : 0;
}

void CVueAideTexte::AjusterBoutons() {
  // Must follow each change of m_pile, which is why Afficher calls this after both a push and a
  // pop.
  if (CBoutonDeSprite* b = GetBouton(kRetour)) b->SetActif(!m_pile.empty());
  const bool fichier = Fichier() != nullptr;
  for (int id : {kSommaire, kMotsCles, kAideSurAide})
    if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(fichier);
}

// ---- the lists

gfx::Rect CVueAideTexte::ZoneListe() const {
  gfx::Rect z = m_rectCorps;
  // The keyword list starts below the search box, after a gap of a third of its height: a box 30
  // high ending at 100 puts the list at 110.
  if (m_demande.mode == DemandeAide::kMotsCles) z.top = m_rectRecherche.bottom + m_rectRecherche.Height() / 3;
  return z;
}

// Lines are spaced at 8/5 of the font's height, closer (down to 5/4) when that lets the whole
// list stand in its place; a longer list scrolls at the ample spacing.
int CVueAideTexte::HauteurLigne() const {
  // With a font 20 high, ample is 32 and serre 25. In a place 300 high, 10 lines get 30 each and
  // 12 get 25, so all fit; 15 would get 20, too tight, so they return to 32 and the list scrolls.
  const int police = std::max(1, m_policeListe.GetHauteur());
  const int ample = police * 8 / 5, serre = police * 5 / 4;
  const int n = std::max<int>(1, int(m_liste.size()));
  const int place = ZoneListe().Height() / n;
  return std::max(1, place >= serre ? std::min(place, ample) : ample);
}

// Counts whole lines only: 300 high at 32 a line gives 9, and the 12 left over stay blank. At
// least 1, so that paging moves and divisions stay valid.
int CVueAideTexte::LignesVisibles() const { return std::max(1, ZoneListe().Height() / HauteurLigne()); }

bool CVueAideTexte::IsDefilable() const { return int(m_liste.size()) > LignesVisibles(); }

int CVueAideTexte::LargeurBarre() const { return std::max(6, GetLargeurEcranPolices() / 96); }

gfx::Rect CVueAideTexte::RectBarre() const {
  if (!IsDefilable()) return {};
  const gfx::Rect z = ZoneListe();
  // The bar ends with the last whole line, not with the zone, so its length matches the lines
  // shown.
  return {z.right - LargeurBarre(), z.top, z.right, z.top + LignesVisibles() * HauteurLigne()};
}

gfx::Rect CVueAideTexte::RectCurseurBarre() const {
  const gfx::Rect b = RectBarre();
  if (b.IsEmpty()) return {};
  const int n = int(m_liste.size()), vus = LignesVisibles();
  const int haut = b.top + b.Height() * m_nPremier / n;
  const int bas = std::max(haut + LargeurBarre(), b.top + b.Height() * (m_nPremier + vus) / n);
  return {b.left, haut, b.right, std::min(bas, b.bottom)};
}

gfx::Rect CVueAideTexte::RectLigne(int ligne) const {
  const gfx::Rect z = ZoneListe();
  const int y = z.top + (ligne - m_nPremier) * HauteurLigne();
  // A scrolling list leaves its bar a line's third of room.
  const int droite = IsDefilable() ? z.right - LargeurBarre() - HauteurLigne() / 3 : z.right;
  return {z.left, y, droite, y + HauteurLigne()};
}

int CVueAideTexte::LigneAuPoint(gfx::Point p) const {
  const gfx::Rect z = ZoneListe();
  if (m_liste.empty() || !z.Contains(p) || RectBarre().Contains(p)) return -1;
  const int ligne = m_nPremier + (p.y - z.top) / HauteurLigne();
  // Refuses the blank space after the last entry and the strip below the last whole line, where no
  // line is drawn.
  if (ligne >= int(m_liste.size()) || ligne - m_nPremier >= LignesVisibles()) return -1;
  return ligne;
}

bool CVueAideTexte::OuvrirLigne(int ligne) {
  if (ligne < 0 || ligne >= int(m_liste.size())) return false;
  // The number is copied into the request before Montrer runs, because Afficher empties m_liste on
  // the way.
  Montrer({DemandeAide::kSujet, m_liste[size_t(ligne)].sujet});
  return true;
}

void CVueAideTexte::Defiler(int lignes) {
  // The last allowed first line still fills the view: 15 lines with 9 visible stop at 6. A list
  // that fits gives 0 and does not move.
  const int max = std::max(0, int(m_liste.size()) - LignesVisibles());
  const int avant = m_nPremier;
  m_nPremier = std::clamp(m_nPremier + lignes, 0, max);
  if (m_nPremier != avant) Invalider(ZoneListe());
}

void CVueAideTexte::ChoisirLigne(int ligne) {
  if (m_liste.empty()) return;
  m_nChoix = std::clamp(ligne, 0, int(m_liste.size()) - 1);
  if (m_nChoix < m_nPremier) m_nPremier = m_nChoix;
  if (m_nChoix >= m_nPremier + LignesVisibles()) m_nPremier = m_nChoix - LignesVisibles() + 1;
  Invalider(ZoneListe());
}

void CVueAideTexte::Taper(const std::string& caractere) {
  // The limit is in bytes and tested before adding, so a two-byte character may bring the word to
  // 65.
  if (m_demande.mode != DemandeAide::kMotsCles || caractere.empty() || m_strRecherche.size() >= 64) return;
  m_strRecherche += caractere;
  RemplirMotsCles();
  Invalider(m_rectRecherche.Union(ZoneListe()));
  EcrireTrace("help keywords: \"%s\", %zu lines\n", m_strRecherche.c_str(), m_liste.size());
}

void CVueAideTexte::Effacer() {
  if (m_demande.mode != DemandeAide::kMotsCles || m_strRecherche.empty()) return;
  const unsigned cp = Fichier() ? Fichier()->GetCodePage() : 1252;
  // The last character, whole (two bytes in a double-byte code page).
  size_t p = 0, dernier = 0;
  // Walks from the start because in a double-byte code page a byte seen from the end does not tell
  // whether it begins a character. dernier ends on the start of the last one, where the word is
  // cut.
  while (p < m_strRecherche.size()) {
    dernier = p;
    p = base::NextCharPos(cp, m_strRecherche, p);
  }
  m_strRecherche.erase(dernier);
  RemplirMotsCles();
  Invalider(m_rectRecherche.Union(ZoneListe()));
}

// ---- input

void CVueAideTexte::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  CVueSprite::OnLButtonDown(flags, p);
  // The base class has already handled a click on a button; going on could also open a line lying
  // under it.
  if (GetBoutonAuPoint(p.x, p.y)) return;
  if (const gfx::Rect b = RectBarre(); b.Contains(p)) {
    // Above the bar's handle a page up, below it a page down.
    const gfx::Rect c = RectCurseurBarre();
    if (p.y < c.top) Defiler(-std::max(1, LignesVisibles() - 1));
    else if (p.y >= c.bottom) Defiler(std::max(1, LignesVisibles() - 1));
    return;
  }
  // A point off the lines gives -1, which OuvrirLigne refuses.
  OuvrirLigne(LigneAuPoint(p));
}

void CVueAideTexte::OnMouseMove(ui::UINT flags, gfx::Point p) {
  CVueSprite::OnMouseMove(flags, p);
  const int survol = LigneAuPoint(p);
  if (survol == m_nSurvol) return;
  // Only the line left and the line entered are repainted, and nothing at all while the mouse
  // stays on one line.
  if (m_nSurvol >= 0) Invalider(RectLigne(m_nSurvol));
  m_nSurvol = survol;
  if (m_nSurvol >= 0) Invalider(RectLigne(m_nSurvol));
}

bool CVueAideTexte::OnMouseWheel(ui::UINT, int delta, gfx::Point) {
  // A notch forward, delta 120, gives -1 and so three lines up; -240 gives 2 and six lines down.
  // The text window scrolls in pixels, hence the font height, and the list in lines.
  const int crans = -delta / kPasMolette;
  if (m_rtf.IsWindowVisible()) return m_rtf.Defiler(crans * 3 * m_policeListe.GetHauteur());
  Defiler(crans * 3);
  return true;
}

void CVueAideTexte::OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
  const bool liste = !m_liste.empty();
  switch (int(vk)) {
    case ui::VK_UP: if (liste) ChoisirLigne(m_nChoix - 1); return;
    case ui::VK_DOWN: if (liste) ChoisirLigne(m_nChoix + 1); return;
    case ui::VK_RETURN: if (liste) OuvrirLigne(std::max(0, m_nChoix)); return;
    case ui::VK_HOME:
    case ui::VK_END:
      // The focus is kept on this view, so the text window gets Home and End only if they are
      // passed on.
      if (m_rtf.IsWindowVisible()) m_rtf.SendMessage(ui::WM_KEYDOWN, vk, 0);
      else if (liste) ChoisirLigne(int(vk) == ui::VK_HOME ? 0 : int(m_liste.size()) - 1);
      return;
    default: CVueSprite::OnKeyDown(vk, repeat, flags);
  }
}

bool CVueAideTexte::PreTranslateMessage(ui::MSG* msg) {
  const bool echap = msg->wParam == ui::WPARAM(ui::VK_ESCAPE), retour = msg->wParam == ui::WPARAM(ui::VK_BACK);
  if (msg->message == ui::WM_KEYDOWN && (echap || retour)) {
    // Backspace first eats the typed word, one character per press, and leaves the screen only
    // once the word is empty. Escape leaves at once.
    if (retour && m_demande.mode == DemandeAide::kMotsCles && !m_strRecherche.empty()) {
      Effacer();
    } else if (!m_bQuitte) {
      // Once: a held key repeats, and a second back would leave the screen before this one too.
      m_bQuitte = true;
      PosterCommande(kQuitter);
    }
    return true;
  }
  return CVueSprite::PreTranslateMessage(msg);
}

void CVueAideTexte::OnChar(ui::UINT ch, ui::UINT, ui::UINT) {
  if (ch < 0x20 || ch == 0x7F || ch > 0xFFFF) return;
  const unsigned cp = Fichier() ? Fichier()->GetCodePage() : 1252;
  // The conversion yields "?" for a character it cannot express, so a "?" counts only when it was
  // the key typed.
  const std::string c = base::FromUtf16(cp, std::u16string(1, char16_t(ch)));
  // A character the help's code page cannot hold finds no keyword: it is not taken.
  if (c.empty() || (c == "?" && ch != '?')) return;
  Taper(c);
}

bool CVueAideTexte::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (!cmdUi) {
    switch (int(id)) {
      case kSommaire: Montrer({DemandeAide::kSommaire, 0}); return true;
      case kMotsCles: Montrer({DemandeAide::kMotsCles, 0}); return true;
      case kAideSurAide:
        if (const CFichierAide* f = Fichier(); f && f->AideSurAide()) Montrer({DemandeAide::kSujet, f->AideSurAide()->numero});
        return true;
      case kRetour:
        if (!m_pile.empty()) {
          // Restored without Montrer, which would stack the page being left and make back swing
          // between two pages. The typed word is not part of a request, so a keyword page comes
          // back with its full list.
          m_demande = m_pile.back();
          m_pile.pop_back();
          m_strRecherche.clear();
          Afficher();
        }
        return true;
      default: break;
    }
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

ui::LRESULT CVueAideTexte::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  // The main window's page keys come as commands 50 and 51.
  if (msg == ui::WM_COMMAND && (ui::LOWORD(w) == 50 || ui::LOWORD(w) == 51)) {
    const int sens = ui::LOWORD(w) == 50 ? -1 : 1;
    // A page of text moves by the body's height less two lines, and a page of the list by one line
    // less than is visible, so the reader keeps some context.
    if (m_rtf.IsWindowVisible()) m_rtf.Defiler(sens * std::max(1, m_rectCorps.Height() - 2 * HauteurLigne()));
    else Defiler(sens * std::max(1, LignesVisibles() - 1));
    return 0;
  }
  return CVueSprite::WindowProc(msg, w, l);
}

// ---- drawing

void CVueAideTexte::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  // The previous clip is kept to be put back at the end. Both rectangles have the DC's origin
  // added before they go to SetClip, so the two are in the same coordinates.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  m_pDC->SetClip(zone.Offset(m_origine).Offset(m_pDC->GetOrigin()));
  const gfx::Point o = m_origine;
  if (!m_rectTitre.IsEmpty())
    m_policeTitre.Dessiner(*m_pDC, o.x + m_rectTitre.left, o.y + m_rectTitre.top + (m_rectTitre.Height() - m_policeTitre.GetHauteur()) / 2,
                           m_strEntete, 0, kEncre);
  const int h = HauteurLigne();
  if (m_demande.mode == DemandeAide::kMotsCles && !m_rectRecherche.IsEmpty()) {
    const gfx::Rect s = m_rectRecherche.Offset(o);
    const int bord = std::max(2, GetLargeurEcranPolices() / 512);
    m_pDC->FillSolidRect(s, kEncre);
    m_pDC->FillSolidRect(s.Inflate(-bord, -bord), kBlanc);
    const std::string invite = ChargerChaine(kTexteRecherche);
    const int y = s.top + (s.Height() - m_policeListe.GetHauteur()) / 2;
    const int x = s.left + 3 * bord;
    m_policeListe.Dessiner(*m_pDC, x, y, invite, 0, kGris);
    const int xt = x + m_policeListe.Largeur(invite) + m_policeListe.Largeur(" ");
    // A word longer than the box shows its end, where the caret is.
    const unsigned cp = Fichier() ? Fichier()->GetCodePage() : 1252;
    // What is left for the word after the prompt, less the right padding, the caret's width and
    // the pixel before it: with s.right 400, bord 2 and xt 200, that is 191.
    const int place = s.right - 3 * bord - xt - bord - 1;
    size_t debut = 0;
    // Drops whole characters from the front until the rest fits, so a two-byte character is never
    // split. The loop also ends when nothing is left.
    while (debut < m_strRecherche.size() && m_policeListe.Largeur(m_strRecherche.substr(debut)) > place)
      debut = base::NextCharPos(cp, m_strRecherche, debut);
    const std::string vu = m_strRecherche.substr(debut);
    m_policeListe.Dessiner(*m_pDC, xt, y, vu, 0, kTexte);
    const int xc = xt + m_policeListe.Largeur(vu) + 1;
    m_pDC->FillSolidRect({xc, y, xc + bord, y + m_policeListe.GetHauteur()}, kEncre);
    if (m_liste.empty())
      m_policeListe.Dessiner(*m_pDC, x, ZoneListe().top + o.y, ChargerChaine(kTexteAucunMot), 0, kGris);
  }
  for (int i = m_nPremier; i < int(m_liste.size()) && i - m_nPremier < LignesVisibles(); ++i) {
    const gfx::Rect l = RectLigne(i).Offset(o);
    // The selection hides the hover colour when both fall on the same line.
    if (i == m_nChoix) m_pDC->FillSolidRect(l, kSoleil);
    else if (i == m_nSurvol) m_pDC->FillSolidRect(l, kBrume);
    const int y = l.top + (h - m_policeListe.GetHauteur()) / 2;
    m_policeListe.Dessiner(*m_pDC, l.left + h / 3, y, m_liste[size_t(i)].texte, 0, kTexte);
  }
  if (const gfx::Rect b = RectBarre(); !b.IsEmpty()) {
    m_pDC->FillSolidRect(b.Offset(o), kBrume);
    m_pDC->FillSolidRect(RectCurseurBarre().Offset(o), kCiel);
  }
  // The text is drawn into the same DC as the rest, while the clip set above still holds.
  m_rtf.Dessiner(m_pDC, o.x, o.y, &zone, nullptr);
  m_pDC->SetClip(avant);
}
