/*
 * Lays out a text in a child window, lets the user pick one of its words with the mouse and
 * translates the word under the cursor for a tooltip. A click runs from OnLButtonDown, which
 * records the pressed word and installs the mouse hook, to OnLButtonUp, which selects or deselects
 * that word through the group; both also pass the message to the screen. The tooltip request
 * arrives in WindowProc, and RepondreToolTip turns the cursor position into a word, then a course
 * place, then a glossary translation. The glossary pointer and the hook slot are shared by the
 * whole process, while the selection is held twice, as a word in the text and as a window in the
 * group, so the two have to change together.
 */
#include "screens/textwin/FenTexte.h"

#include <algorithm>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/ui/Desktop.h"
#include "screens/textwin/EcranTexte.h"
#include "screens/textwin/EnregFenTexte.h"
#include "screens/textwin/GlossaireFenTexte.h"
#include "screens/widgets/ToolTip.h"

namespace {
// Word index first, line index second, the order used for the pressed and the selected word alike.
// The tests look only at whether the first number is negative.
constexpr std::pair<int, int> kAucun{-1, -1};
// The font exercise texts are counted in, sentence by sentence.
constexpr int kPolicePhrases = 9;
constexpr int kTypeTexteATrous = 3;
constexpr int kTypeImageMot = 9;

IGlossaireFenTexte* g_glossaire = nullptr;

// The thread's mouse hook while a word is pressed: one slot for the whole process.
struct Crochet {
  // Desktop that installed the hook; LibererCrochet compares it with the current one before using
  // it.
  ui::Desktop* bureau = nullptr;
  // 0 means that no hook is installed.
  int id = 0;
  // Kept as a handle, not a pointer, so that a window destroyed in the meantime is looked up again
  // instead of being dereferenced.
  ui::Hwnd fenetre = 0;
};
Crochet g_crochet;

// Empties the slot in any case, but removes the hook only when the desktop that issued the id is
// still the current one. After a change of desktop the old pointer is compared and never followed.
void LibererCrochet() {
  if (g_crochet.id && g_crochet.bureau == ui::Desktop::Current() && g_crochet.bureau)
    g_crochet.bureau->RemoveMouseHook(g_crochet.id);
  g_crochet = Crochet{};
}
}  // namespace

void SetGlossaireFenTexte(IGlossaireFenTexte* glossaire) { g_glossaire = glossaire; }
IGlossaireFenTexte* GetGlossaireFenTexte() { return g_glossaire; }

// Numbers restart in each sentence laid out alone, so a running total converts between the two
// countings. With sentences of 2 and 3 numbered words, word 3 fails 3 < 2, the total becomes 2,
// then 3 < 5 holds: the result is sentence 2, with 2 words before it.
int PhraseDuMot(const std::string& texte, int numero, const CPolice& police, int* motsAvant) {
  if (motsAvant) *motsAvant = 0;
  // The count of words before has already been zeroed here, so the caller gets a defined value on
  // this exit too.
  if (numero < 0) return 0;
  int avant = 0;
  int phrase = 1;
  size_t debut = 0;
  for (;; ++phrase) {
    const size_t fin = texte.find('\n', debut);
    const std::string morceau = texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
    CTexte t;
    // Wide enough that no word is ever cut: only the numbering matters.
    t.SetMiseEnPage(1 << 20, 1 << 20, false, 0, false, true);
    t.Composer(morceau, &police, 0, false);
    // Pieces with a negative number are left out, as they have no place in the numbering that
    // `numero` follows.
    int mots = 0;
    for (const auto& l : t.GetLignes())
      for (const auto& m : l.mots)
        if (m.numero >= 0) ++mots;
    if (numero < avant + mots) {
      if (motsAvant) *motsAvant = avant;
      return phrase;
    }
    avant += mots;
    // The piece without a line feed behind it was the last one, so the number lies past the end of
    // the text.
    if (fin == std::string::npos) return 0;
    debut = fin + 1;
  }
}

CFenTexte::CFenTexte() { m_texte.SetPolice(TheTablePolices()[0]); }

// Everything that refers to this window is undone while its handle and parent can still be
// reached: first the hook, then the tooltip tool, then the group. The screen area is invalidated
// before DestroyWindow because it is computed from the window's position in its parent.
CFenTexte::~CFenTexte() {
  // An empty slot has handle 0, and the first test keeps it from matching a window that was never
  // created.
  if (g_crochet.fenetre && g_crochet.fenetre == GetSafeHwnd()) LibererCrochet();
  RetirerOutil();
  if (m_pGroupe) {
    if (m_pGroupe->GetSelection() == this) m_pGroupe->SetSelection(nullptr);
    m_pGroupe->Retirer(this);
  }
  m_texte.Vider();
  if (IsCreated()) {
    InvaliderEcran(GetRectInParent());
    DestroyWindow();
  }
}

// The group is joined only once the window exists, so a failed creation leaves the list untouched.
// The layout settings are kept in members because Deplacer and DeplacerRect have to pass them
// again with each new size.
bool CFenTexte::Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id, bool parCaractere, CListeFenTexte* groupe,
                      int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  if (!CFenFille::Creer(r, parent, id)) return false;
  // Ajouter inserts without looking for duplicates; this test keeps a window already in the group
  // from being listed twice.
  if (groupe && groupe != m_pGroupe) {
    groupe->Ajouter(this);
    Deselectionner(false);
  }
  m_bParCaractere = parCaractere;
  m_nAlignement = alignement;
  // Only the value 1 turns centring on; 0, 2 or a negative number leave it off. The multi-line and
  // border arguments follow the same rule.
  m_bCentrer = centrageVertical == 1;
  m_bPlusieurs = plusieursLignes == 1;
  m_texte.SetMiseEnPage(r.Width(), r.Height(), parCaractere, alignement, m_bCentrer, m_bPlusieurs);
  if (bordure == 1) {
    SetBordure(true);
    Invalider();
  }
  return true;
}

bool CFenTexte::Creer(const gfx::Rect& r, ui::Window* parent, ui::UINT id, int police, CListeFenTexte* groupe,
                      int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  // The index is checked before the table is read, and a refusal comes before any window is
  // created.
  if (police < 0 || police >= TablePolices::kNombre) return false;
  const CPolice& p = TheTablePolices()[police];
  m_texte.SetPolice(p);
  return Creer(r, parent, id, p.IsInterface(), groupe, alignement, centrageVertical, bordure, plusieursLignes);
}

gfx::Size CFenTexte::SetTexte(const std::string& texte, const CPolice* police, int contexte, bool ajuster,
                              const std::vector<std::string>* mots, bool invalider) {
  // The old text's area is marked for redrawing before the new layout replaces it.
  if (invalider && IsCreated()) Invalider();
  m_nContexte = contexte;
  if (contexte > 255 && IsCreated())
    if (auto* e = dynamic_cast<IEcranTexte*>(Ecran())) {
      e->AjouterOutil(this, std::string());  // empty: the tool is asked for its text
      m_bOutil = true;
    }
  return m_texte.Composer(texte, police, contexte, ajuster, mots);
}

// The flag makes a second call harmless, which matters because both Effacer and the destructor
// come through here.
void CFenTexte::RetirerOutil() {
  if (!m_bOutil) return;
  m_bOutil = false;
  if (auto* e = dynamic_cast<IEcranTexte*>(Ecran())) e->RetirerOutil(this);
}

ui::Window* CFenTexte::Ecran() const { return m_pParent ? m_pParent : GetParent(); }

bool CFenTexte::SetVisible(bool visible) {
  if (visible != m_bVisible) {
    m_bVisible = visible;
    if (IsCreated()) Invalider();
  }
  return visible;
}

void CFenTexte::SetCouleurs(gfx::Color texte, gfx::Color fond) {
  m_texte.SetCouleurs(texte, fond, gfx::RGB(0, 0, 0));
  if (m_pGroupe) {
    if (CFenTexte* s = m_pGroupe->GetSelection()) s->m_texte.SetSelection(-1, -1);
    m_pGroupe->SetSelection(nullptr);
  }
  m_texte.SetSelection(-1, -1);
  if (IsCreated()) Invalider();
}

// A parent that is a CInvalidable gets the rectangle through its own Invalider; any other parent
// gets the ordinary window invalidation. The rectangle is in the parent's coordinates.
void CFenTexte::InvaliderEcran(const gfx::Rect& r) {
  ui::Window* parent = GetParent();
  if (!parent || r.IsEmpty()) return;
  if (auto* inv = dynamic_cast<CInvalidable*>(parent))
    inv->Invalider(r);
  else
    parent->InvalidateRect(&r);
}

// The layout gives the word's place inside this window, so it is shifted by the window's corner. A
// word at (10,5)-(40,20) in a window placed at (100,200) invalidates (110,205)-(140,220).
void CFenTexte::InvaliderMot(int mot, int ligne) {
  const gfx::Rect r = m_texte.GetPositionMot(mot, ligne);
  if (!r.IsEmpty()) InvaliderEcran(r.Offset(GetRectInParent().TopLeft()));
}

void CFenTexte::Deselectionner(bool redessiner) {
  // Read before the reset, since the old word's position is still needed to redraw it.
  const auto sel = m_texte.GetSelection();
  m_texte.SetSelection(-1, -1);
  if (sel.first >= 0 && redessiner) InvaliderMot(sel.first, sel.second);
}

// Word selection is switched off together with the text. SetTexte does not turn it on again, so a
// caller who reuses the window has to do that.
void CFenTexte::Effacer(bool invalider) {
  RetirerOutil();
  m_texte.Vider();
  m_texte.SetSelection(-1, -1);
  m_presse = kAucun;
  m_bSelection = false;
  if (invalider && IsCreated()) Invalider();
}

void CFenTexte::SetInteractif(bool oui) {
  m_bSelection = oui;
  if (!oui) {
    // The group has to forget this window before the word is dropped, or it would go on naming a
    // window without a selected word.
    if (m_pGroupe && m_pGroupe->GetSelection() == this) m_pGroupe->SetSelection(nullptr);
    m_presse = kAucun;
    Deselectionner(true);
  }
}

// Rebuilds a text from the layout. "un deux" broken after "un" comes back as "un deux", while a
// line whose last word is a line feed gets no extra blank, so the sentence cuts made by
// PhraseDuMot stay where they were.
std::string CFenTexte::GetTexteComplet() const {
  std::string tout;
  const auto& lignes = m_texte.GetLignes();
  for (size_t l = 0; l < lignes.size(); ++l) {
    for (const auto& m : lignes[l].mots) tout += m.texte;
    // The layout drops the blank where it broke a line; a line feed stays in its line.
    if (l + 1 < lignes.size() && (lignes[l].mots.empty() || lignes[l].mots.back().texte != "\n")) tout += ' ';
  }
  return tout;
}

CContexte* CFenTexte::CreerContexteMot() {
  // The place word is unsigned: exercise places have its top bit set.
  if (static_cast<uint32_t>(m_nContexte) < 256) return nullptr;
  auto* c = new CContexte();
  const auto sel = m_texte.GetSelection();
  // Without a selected word the place is the context number as it stands, with the whole text.
  if (sel.first < 0) {
    c->SetMot32(static_cast<uint32_t>(m_nContexte));
    c->SetTexte(GetTexteComplet());
    return c;
  }
  // The pair is (word, line), so the second number picks the line and the first picks the word in
  // it.
  const auto& mot = m_texte.GetLignes()[static_cast<size_t>(sel.second)].mots[static_cast<size_t>(sel.first)];
  uint32_t packed = 0;
  // The word's own number is packed, not its index in the line, since that index starts again on
  // each line.
  if (!AjouterMot(static_cast<uint32_t>(m_nContexte), mot.numero, packed)) {
    delete c;
    return nullptr;
  }
  c->SetMot32(packed);
  c->SetTexte(mot.texte);
  return c;
}

// The metrics are computed on the caller's copy; the font held by the text is not changed.
CPolice& CFenTexte::GetPolice(CPolice& police) const {
  police = m_texte.GetPolice();
  police.CalculerMetriques();
  return police;
}

CPolice CFenTexte::GetPolice() const {
  CPolice copie;
  GetPolice(copie);
  return copie;
}

// The base class draws first and the text goes on top of it. When the base returns false, no text
// is drawn either.
bool CFenTexte::Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) {
  if (!m_bVisible || !dc) return false;
  if (!CFenFille::Dessiner(dc, origineX, origineY, clip, image)) return false;
  const gfx::Rect r = GetRectInParent();
  m_texte.Dessiner(*dc, r.left + origineX, r.top + origineY);
  return true;
}

void CFenTexte::Deplacer(int x, int y, int largeur, int hauteur) {
  // The layout box takes the new size before the base class moves the window, so text and window
  // agree once the move is done.
  m_texte.SetMiseEnPage(largeur, hauteur, m_bParCaractere, m_nAlignement, m_bCentrer, m_bPlusieurs);
  CFenFille::Deplacer(x, y, largeur, hauteur);
}

void CFenTexte::DeplacerRect(int gauche, int haut, int droite, int bas) {
  m_texte.SetMiseEnPage(droite - gauche, bas - haut, m_bParCaractere, m_nAlignement, m_bCentrer, m_bPlusieurs);
  CFenFille::DeplacerRect(gauche, haut, droite, bas);
}

// The message is queued, so the owner handles it after the current mouse handler has returned. The
// window's address travels in the first parameter and its context number in the second.
void CFenTexte::Poster(ui::UINT msg) {
  if (ui::Window* o = GetOwner())
    o->PostMessage(msg, static_cast<ui::WPARAM>(reinterpret_cast<uintptr_t>(this)), static_cast<ui::LPARAM>(m_nContexte));
}

// The group's window may be another one, so its word is redrawn there. This window's own word is
// dropped as well, which is what serves a window without a group.
void CFenTexte::DeselectionnerGroupe() {
  if (m_pGroupe) {
    if (CFenTexte* s = m_pGroupe->GetSelection()) s->Deselectionner(true);
    m_pGroupe->SetSelection(nullptr);
  }
  Deselectionner(true);
}

void CFenTexte::Choisir(std::pair<int, int> mot) {
  // Has to come first: it clears this window's selection too and would wipe out the new word if it
  // ran after SetSelection.
  DeselectionnerGroupe();
  m_texte.SetSelection(mot.first, mot.second);
  if (m_pGroupe) m_pGroupe->SetSelection(this);
  InvaliderMot(mot.first, mot.second);
}

// Sent and not posted, so the screen has finished with the message when this returns and may have
// changed the selection meanwhile. The point goes through display coordinates because the screen's
// client area has another origin.
void CFenTexte::Transmettre(ui::UINT msg, ui::UINT flags, gfx::Point p) {
  ui::Window* e = Ecran();
  if (!e || !e->IsCreated()) return;
  const gfx::Point q = e->ScreenToClient(ClientToScreen(p));
  e->SendMessage(msg, flags, ui::MAKELPARAM(q.x, q.y));
}

CFenTexte* CFenTexte::GetFenetreCrochet() {
  return dynamic_cast<CFenTexte*>(ui::Window::FromHandle(g_crochet.fenetre));
}

void CFenTexte::InstallerCrochet() {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return;
  // There is one slot, so a hook left from an earlier press goes before its id is overwritten.
  LibererCrochet();
  const ui::Hwnd h = GetSafeHwnd();
  g_crochet.bureau = d;
  g_crochet.fenetre = h;
  // The callback captures the handle instead of `this`: if the window is gone by the time of the
  // release, the lookup yields none and nothing is touched.
  g_crochet.id = d->SetMouseHook([h](const ui::MouseHookEvent& e) {
    if (e.message != ui::WM_LBUTTONUP) return false;
    auto* f = dynamic_cast<CFenTexte*>(ui::Window::FromHandle(h));
    ui::Desktop* bureau = ui::Desktop::Current();
    // A release over this window keeps the pressed word, because OnLButtonUp still has to compare
    // it with the word under the point.
    if (f && bureau && bureau->WindowFromPoint(e.screen) != f) f->m_presse = kAucun;
    // Another window may have taken the slot since; only the hook belonging to this handle is
    // released.
    if (g_crochet.fenetre == h) LibererCrochet();
    return false;
  });
}

void CFenTexte::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  if (m_bSelection) {
    m_presse = m_texte.MotSousPoint(p.x, p.y);
    if (m_presse.first < 0) m_presse = kAucun;
    // Noted before the press is sent on, as the screen may clear the selection while handling it.
    // In a group, the word counts as selected only if the group also names this window.
    m_bPresseSelectionne = m_presse.first >= 0 && m_texte.GetSelection() == m_presse &&
                           (!m_pGroupe || m_pGroupe->GetSelection() == this);
    if (m_presse.first >= 0) InstallerCrochet();
  }
  Transmettre(ui::WM_LBUTTONDOWN, flags, p);
  Poster(WM_FENTEXTE_CLIC);
}

// A click counts only when press and release fall on the same word: pressing (2,0) and releasing
// on (3,0) changes nothing. A click on the word already selected drops it, so a second click
// undoes the first.
void CFenTexte::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  if (m_bSelection && m_presse.first >= 0 && m_texte.MotSousPoint(p.x, p.y) == m_presse) {
    const bool deja = m_bPresseSelectionne || (m_texte.GetSelection() == m_presse &&
                                               (!m_pGroupe || m_pGroupe->GetSelection() == this));
    if (deja)
      DeselectionnerGroupe();
    else
      Choisir(m_presse);
  }
  // The press is forgotten before the release goes on, so the screen's handler no longer finds a
  // pressed word here.
  m_presse = kAucun;
  m_bPresseSelectionne = false;
  Transmettre(ui::WM_LBUTTONUP, flags, p);
}

void CFenTexte::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  Poster(WM_FENTEXTE_DBLCLIC);
  CFenFille::OnLButtonDblClk(flags, p);
}

// The release of the right button asks for the context menu, at the display point.
void CFenTexte::OnRButtonUp(ui::UINT flags, gfx::Point p) {
  (void)flags;
  const gfx::Point e = ClientToScreen(p);
  // Passing through WindowProc brings a right click and a context-menu request from elsewhere to
  // the same OnContextMenu.
  SendMessage(ui::WM_CONTEXTMENU, GetSafeHwnd(), ui::MAKELPARAM(e.x, e.y));
}

// Unlike the left click this does not toggle: a right click on the selected word leaves it
// selected, and one outside the words drops the selection. That is settled before the screen gets
// the message, so its menu finds the new word in place.
void CFenTexte::OnContextMenu(ui::Window* fenetre, gfx::Point ecran) {
  (void)fenetre;
  if (m_bSelection) {
    const gfx::Point p = ScreenToClient(ecran);
    const auto mot = m_texte.MotSousPoint(p.x, p.y);
    if (mot.first >= 0)
      Choisir(mot);
    else
      DeselectionnerGroupe();
  }
  if (ui::Window* e = Ecran(); e && e->IsCreated())
    e->SendMessage(ui::WM_CONTEXTMENU, GetSafeHwnd(), ui::MAKELPARAM(ecran.x, ecran.y));
}

void CFenTexte::OnMouseMove(ui::UINT flags, gfx::Point p) { Transmettre(ui::WM_MOUSEMOVE, flags, p); }

// The screen decides on the cursor, and its non-zero answer means it has been set. The base class
// answers only when there is no created screen.
bool CFenTexte::OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) {
  ui::Window* e = Ecran();
  if (!e || !e->IsCreated()) return CFenFille::OnSetCursor(w, hitTest, message);
  return e->SendMessage(ui::WM_SETCURSOR, w ? w->GetSafeHwnd() : GetSafeHwnd(),
                        ui::MAKELPARAM(int(hitTest), int(message))) != 0;
}

// Only a copy is rewritten for the tooltip; the original message goes on to the base class
// unchanged. Left and right double clicks are not relayed.
bool CFenTexte::PreTranslateMessage(ui::MSG* msg) {
  ui::Window* e = Ecran();
  auto* ecran = dynamic_cast<IEcranTexte*>(e);
  if (msg && ecran && e->IsCreated() && ui::IsMouseMessage(msg->message) && msg->message != ui::WM_LBUTTONDBLCLK &&
      msg->message != ui::WM_RBUTTONDBLCLK) {
    // The tooltip sees the message as one of the screen, at the same place.
    ui::MSG relais = *msg;
    const gfx::Point brut{ui::GET_X_LPARAM(msg->lParam), ui::GET_Y_LPARAM(msg->lParam)};
    gfx::Point affichage = brut;
    // A wheel message already carries display coordinates, so converting it from the source window
    // would shift it twice.
    if (msg->message != ui::WM_MOUSEWHEEL)
      if (ui::Window* source = ui::Window::FromHandle(msg->hwnd)) affichage = source->ClientToScreen(brut);
    const gfx::Point q = e->ScreenToClient(affichage);
    relais.hwnd = e->GetSafeHwnd();
    relais.lParam = ui::MAKELPARAM(q.x, q.y);
    ecran->RelayerToolTip(relais, m_bOutil);
  }
  return CFenFille::PreTranslateMessage(msg);
}

ui::LRESULT CFenTexte::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  // The request carries the address of the string to fill and the handle of the window it is meant
  // for.
  if (msg == WM_TOOLTIPTEXT) {
    auto* texte = reinterpret_cast<std::string*>(w);
    return texte && RepondreToolTip(*texte, static_cast<ui::Hwnd>(l)) ? 1 : 0;
  }
  if (msg == ui::WM_CONTEXTMENU) {
    OnContextMenu(ui::Window::FromHandle(static_cast<ui::Hwnd>(w)), {ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)});
    return 0;
  }
  return CFenFille::WindowProc(msg, w, l);
}

// The word under the cursor is turned into a place of the course, and for two exercise types that
// place is renumbered, because the glossary counts words differently from the window's layout.
bool CFenTexte::RepondreToolTip(std::string& texte, ui::Hwnd fenetre) {
  if (fenetre != GetSafeHwnd() || !IsCreated()) return false;
  // A request that finds nothing must not leave the previous word's translation showing.
  texte.clear();
  auto* ecran = dynamic_cast<IEcranTexte*>(Ecran());
  // A parent that is not an IEcranTexte cannot switch word tooltips off, so it counts as having
  // them enabled.
  if (!RepondAuTooltip(static_cast<uint32_t>(m_nContexte), m_bParCaractere, !ecran || ecran->IsWordToolTipEnabled()))
    return false;
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return false;
  const gfx::Point p = ScreenToClient(d->GetCursorPos());
  const auto [mot, ligne] = m_texte.MotSousPoint(p.x, p.y);
  if (mot < 0) return false;
  const CTexte::CLigne::CMot& m = m_texte.GetLignes()[size_t(ligne)].mots[size_t(mot)];
  uint32_t packed = 0;
  if (!AjouterMot(static_cast<uint32_t>(m_nContexte), m.numero, packed)) return false;
  CContexte place;
  place.SetMot32(packed);
  place.SetTexte(m.texte);
  // In this type the window shows several sentences as one text, while the place wants a sentence
  // and a word within it.
  if (place.IsExercice() && place.GetTypeExercice() == kTypeTexteATrous) {
    int avant = 0;
    const int phrase = PhraseDuMot(GetTexteComplet(), m.numero, TheTablePolices()[kPolicePhrases], &avant);
    // A sentence number past the 6-bit field would name another sentence.
    if (phrase < 1 || phrase > 63) return false;
    // The word number is read before the place is rewritten. With 5 numbered words in the earlier
    // sentences, word 7 becomes word 2 of its own sentence.
    const int rang = place.GetMot() - avant;
    place.SetColonnePhrase(0, phrase);
    place.SetMot(rang);
  } else if (place.IsExercice() && place.GetTypeExercice() == kTypeImageMot && place.GetColonne() == 1) {
    // The comment before the word takes the first word number.
    place.SetColonne(0);
    // Word 3 of the window becomes word 2 of the place. Word 1 gives 0, which is the comment
    // itself, and gets no translation.
    const int rang = place.GetMot() - 1;
    if (rang < 1) return false;
    place.SetMot(rang);
  }
  IGlossaireFenTexte* g = GetGlossaireFenTexte();
  int forme = -1;
  if (!g || !g->ChercherFormeNeutre(place, &forme)) return false;
  texte = g->GetTraductionFormeNeutre(forme);
  return true;
}

// ---- CListeFenTexte

CListeFenTexte::~CListeFenTexte() { SupprimerTout(); }

namespace {
// The new window when it was created, else none (deleted).
CFenTexte* Garder(CFenTexte* f, bool cree) {
  // A window whose creation failed never joined the list, so it is deleted here and the caller
  // gets none.
  if (cree) return f;
  delete f;
  return nullptr;
}
}  // namespace

CFenTexte* CListeFenTexte::CreerFenTexte(const gfx::Rect& r, ui::UINT id, ui::Window* parent, bool parCaractere,
                                         int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  auto* f = new CFenTexte();
  return Garder(f, f->Creer(r, parent, id, parCaractere, this, alignement, centrageVertical, bordure, plusieursLignes));
}

CFenTexte* CListeFenTexte::CreerFenTexte(const gfx::Rect& r, ui::UINT id, ui::Window* parent, int police,
                                         int alignement, int centrageVertical, int bordure, int plusieursLignes) {
  auto* f = new CFenTexte();
  return Garder(f, f->Creer(r, parent, id, police, this, alignement, centrageVertical, bordure, plusieursLignes));
}

// With records 1 and 2 present, the loop stops at 3 and returns true; with none it stops at 1 and
// returns false. After an unreadable record, the windows already made stay in the list.
bool CListeFenTexte::Charger(ui::Window* ecran, const CStorage& stockage, std::string* erreur) {
  int numero = 1;
  for (;; ++numero) {
    SEnregFenTexte r;
    const LectureEnreg l = LireEnregFenTexte(stockage, numero, r, erreur);
    if (l == LectureEnreg::kAbsent) break;
    if (l == LectureEnreg::kErreur) return false;
    CPolice police(TheTablePolices()[r.police]);
    // The per-character flag comes from the table's font: a copy is never an interface font.
    CFenTexte* f = CreerFenTexte(r.rect, static_cast<ui::UINT>(r.controle), ecran, int(r.police), r.alignement,
                                 r.centrageVertical, r.bordure, r.multiLigne);
    if (!f) continue;  // a window that cannot be made skips its record
    // 0 points keeps the size given by the font table.
    if (r.points != 0) police.SetTaille(r.points, true);
    const std::string texte = r.texte != 0 ? ChargerTexte(static_cast<unsigned>(r.texte)) : std::string();
    // The text's resource number also serves as the context number, so a text numbered above 255
    // makes its window a tooltip tool.
    f->SetTexte(texte, &police, r.texte, r.ajuster == 1, nullptr, true);
  }
  return numero > 1;
}

// A window belongs to one group at a time, so it leaves its former one first. Going in at the head
// makes the newest window the first one found under the cursor.
void CListeFenTexte::Ajouter(CFenTexte* f) {
  if (f->m_pGroupe && f->m_pGroupe != this) f->m_pGroupe->Retirer(f);
  f->m_pGroupe = this;
  m_fenetres.insert(m_fenetres.begin(), f);
}

void CListeFenTexte::Retirer(CFenTexte* f) {
  m_fenetres.erase(std::remove(m_fenetres.begin(), m_fenetres.end(), f), m_fenetres.end());
  if (m_pSelection == f) m_pSelection = nullptr;
  // The link back is cleared only if it still names this list, so a window that now belongs to
  // another group keeps it.
  if (f->m_pGroupe == this) f->m_pGroupe = nullptr;
}

// The pointer is only compared until it is found in the list, so a window the list does not own is
// left alone. Retirer runs before the deletion, and the destructor then finds no group to leave.
void CListeFenTexte::Supprimer(CFenTexte* f) {
  if (std::find(m_fenetres.begin(), m_fenetres.end(), f) == m_fenetres.end()) return;
  Retirer(f);
  delete f;
}

void CListeFenTexte::SupprimerId(ui::UINT id) {
  for (CFenTexte* f : m_fenetres)
    if (f->GetDlgCtrlID() == id) {
      // Erasing invalidates the loop's iterator, hence the immediate return. When several windows
      // share the id, only the one nearest the head goes.
      Supprimer(f);
      return;
    }
}

// Each call takes the head out of the list, so the loop always works on the new head and ends when
// none is left.
void CListeFenTexte::SupprimerTout() {
  while (!m_fenetres.empty()) Supprimer(m_fenetres.front());
}

void CListeFenTexte::Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip,
                              const gfx::Img* image) {
  for (CFenTexte* f : m_fenetres) f->Dessiner(dc, origineX, origineY, clip, image);
}

CFenTexte* CListeFenTexte::GetFenTexteSousCurseur() const {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return nullptr;
  const gfx::Point p = d->GetCursorPos();
  for (CFenTexte* f : m_fenetres)
    if (f->IsCreated() && f->GetWindowRect().Contains(p)) return f;
  return nullptr;
}
