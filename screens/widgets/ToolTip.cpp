/*
 * One popup window serves many registered windows, its tools, each known by its handle with a
 * fixed text or a request to be asked for it. Mouse, key and timer messages relayed to it drive
 * everything: a pointer that rests on a tool for the delay of timer 1 brings up the tip. Timer 2
 * hides it and timer 3 polls the pointer while it is up. The current tool and last recorded point,
 * shared by these paths, tell a resting pointer from a moving one.
 */
#include "screens/widgets/ToolTip.h"

#include <cmath>

#include "platform/ui/Desktop.h"

namespace {
constexpr int kLogPixelsY = 96;
constexpr int kTimerPoll = 200;

// One font is shared by all tooltips. The first one constructed creates it, so the language given
// to later ones does not change it.
std::unique_ptr<CPolice>& PoliceCommune() {
  static std::unique_ptr<CPolice> p;
  return p;
}

std::string SansBlancs(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
}  // namespace

ToolTip::ToolTip(int langue, int alignement) {
  // 0 aligns lines left and 2 right; any other value is stored as 1, centred.
  m_nAlignement = alignement == 0 ? 0 : alignement == 2 ? 2 : 1;
  auto& p = PoliceCommune();
  if (!p) {
    const FaceEntry& face = TheInstallFont().GetJeuPolicesLangue(langue).faces[0];
    // Integer division makes 8 points 10 pixels, not 10.67. With a face ratio of 1.25 the height
    // is 12.5, truncated to 12 and passed as -12.
    int points = 8 * kLogPixelsY / 72;
    float h = float(96 * points) / float(kLogPixelsY) * face.ratio;
    p = std::make_unique<CPolice>();
    p->Creer(true, face, 8, false, false, false);
    p->SetHauteur(-int(std::trunc(h)));
  }
}

// Destroying the window here, while the object is still a ToolTip, lets virtual calls reach this
// class; from a base destructor they no longer would.
ToolTip::~ToolTip() { DestroyWindow(); }

const CPolice& ToolTip::GetPolice() const { return *PoliceCommune(); }

bool ToolTip::Create(ui::Window* proprietaire, uint32_t) {
  if (IsCreated()) return true;
  if (!ui::Window::Create(nullptr, {0, 0, 0, 0}, 0, "tooltip", false)) return false;
  SetOwner(proprietaire);
  ClearClassCursor();
  return true;
}

// Adding a window again replaces its entry. When the text is to be asked for, the given one is
// ignored and the entry starts empty. A window not yet created is skipped, since its handle is the
// key.
void ToolTip::Ajouter(ui::Window* outil, const std::string& texte, bool demander) {
  if (!outil || !outil->IsCreated()) return;
  Outil o;
  o.hwnd = outil->GetSafeHwnd();
  o.askForTxt = demander;
  if (!demander) o.texte = texte;
  m_outils[o.hwnd] = o;
}

void ToolTip::RemoveTool(ui::Window* outil) {
  if (outil) m_outils.erase(outil->GetSafeHwnd());
}

// Stopping timer 1 also marks it free, which is how RelayEvent knows that no display delay is
// running.
void ToolTip::Tuer(int n) {
  if (m_timers[n]) KillTimer(m_timers[n]);
  m_timers[n] = 0;
  if (n == 1) m_bTimer1Libre = 1;
}

void ToolTip::Lancer(int n, int ms) {
  if (!IsCreated()) return;
  m_timers[n] = SetTimer(ui::UINT(n), ui::UINT(ms));
  if (n == 1) m_bTimer1Libre = 0;
}

// Restarts the full delay and records tool and point, against which the timer's tick is later
// compared.
void ToolTip::Lancer1(ui::Hwnd outil, gfx::Point p, int ms) {
  Tuer(1);
  Lancer(1, ms);
  m_outilCourant = outil;
  m_dernierPoint = p;
}

void ToolTip::Activate(bool actif) {
  uint8_t a = actif ? 1 : 0;
  if (a == m_bActif) return;
  m_bActif = a;
  // Switching off forgets the current tool too, so the next activation begins with the full
  // display delay.
  if (!a) {
    Tuer(1);
    Hide();
    m_outilCourant = 0;
  }
}

// Timer 1 is left alone: a delay already counting towards the next tip survives hiding this one.
void ToolTip::Hide() {
  if (IsCreated()) ShowWindow(ui::SW_HIDE);
  Tuer(2);
  Tuer(3);
}

// `ecran` is a display point. Children are searched from the last to the first, and the first
// visible one containing the point is tried before the window itself, then the parents. The tip
// itself is excluded, or it would hide its own tool from the search.
ui::Hwnd ToolTip::FindTool(gfx::Point ecran) const {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return 0;
  ui::Window* w = d->WindowFromPoint(ecran);
  if (!w || w == this) return 0;
  ui::Window* enfant = nullptr;
  for (auto it = w->Children().rbegin(); it != w->Children().rend(); ++it)
    if ((*it)->IsWindowVisible() && (*it)->GetWindowRect().Contains(ecran)) {
      enfant = *it;
      break;
    }
  auto connu = [&](ui::Window* x) { return x && m_outils.count(x->GetSafeHwnd()); };
  if (connu(enfant)) return enfant->GetSafeHwnd();
  if (connu(w)) return w->GetSafeHwnd();
  if (enfant && connu(enfant->GetParent())) return enfant->GetParent()->GetSafeHwnd();
  // The window under the point may be a child of a tool (its parent is then asked).
  if (connu(w->GetParent())) return w->GetParent()->GetSafeHwnd();
  return 0;
}

// Answers whether the text changed, not whether there is one; a fixed text therefore answers false
// with `texte` filled. An asked text is kept in the entry for the next comparison.
bool ToolTip::GetToolText(ui::Hwnd outil, std::string& texte) {
  auto it = m_outils.find(outil);
  if (it == m_outils.end()) return false;
  std::string avant = it->second.texte;
  if (it->second.askForTxt) {
    std::string t = avant;
    // SendMessage returns only after the tool has handled the message, so passing the address of a
    // local string works; a posted message would outlive it.
    if (ui::Window* w = ui::Window::FromHandle(outil)) w->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&t), ui::LPARAM(outil));
    it->second.texte = t;
  }
  texte = it->second.texte;
  return texte != avant;
}

void ToolTip::RelayEvent(const ui::MSG& msg) {
  if (!m_bActif) return;
  ui::UINT m = msg.message;
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return;
  if (m == ui::WM_LBUTTONDOWN || m == ui::WM_LBUTTONUP || (m >= ui::WM_KEYDOWN && m <= 0x108)) {
    Tuer(1);
    Hide();
    return;
  }
  if (m != ui::WM_MOUSEMOVE && m != ui::WM_TIMER) return;
  // A timer message carries no position, so the cursor is read. A mouse move uses its own
  // coordinates, which are relative to the window that received it.
  gfx::Point p = d->GetCursorPos();
  if (m == ui::WM_MOUSEMOVE)
    if (ui::Window* w = ui::Window::FromHandle(msg.hwnd))
      p = w->ClientToScreen({ui::GET_X_LPARAM(msg.lParam), ui::GET_Y_LPARAM(msg.lParam)});
  ui::Hwnd outil = FindTool(p);
  if (!outil) {
    Hide();
    m_outilCourant = 0;
    return;
  }
  // While the delay runs, each move to another point restarts it, so the tip waits for the pointer
  // to rest.
  if (!m_bTimer1Libre) {
    if (p != m_dernierPoint) Lancer1(outil, p, m_nDelaiAffichage);
    return;
  }
  // A tick from timer 1 or 3 with the pointer unmoved shows the tip. This repeats at each poll,
  // and each showing restarts the hiding delay.
  if (m == ui::WM_TIMER && p == m_dernierPoint) {
    ShowTip(outil, p);
    return;
  }
  // Coming from no tool takes the display delay; passing straight from one tool to another takes
  // the redisplay delay.
  if (!m_outilCourant) {
    Lancer1(outil, p, m_nDelaiAffichage);
  } else if (outil != m_outilCourant) {
    Hide();
    Lancer1(outil, p, m_nDelaiReaffichage);
  } else if (m_outils[outil].askForTxt) {
    // A tool that is asked for its text may answer differently from place to place, so it is asked
    // again on moves within it. The new text is passed on, as a second question would find no
    // change.
    std::string t;
    if (GetToolText(outil, t)) {
      Hide();
      ShowTip(outil, p, &t);
    }
  }
}

void ToolTip::RelayerTimer() {
  ui::MSG m;
  m.message = ui::WM_TIMER;
  m.hwnd = m_outilCourant;
  RelayEvent(m);
}

void ToolTip::OnTimer(ui::UINT id) {
  switch (id) {
    case 1:
    case 3:
      // Timers repeat until killed, and timer 1 must fire once. The free mark has to be set before
      // relaying, or RelayEvent would treat the delay as still running and show nothing.
      if (id == 1) Tuer(1);
      m_bTimer1Libre = 1;
      RelayerTimer();
      break;
    case 2:
      Hide();
      break;
    default:
      break;
  }
}

// Sizes the window to the widest line and the line count. With a widest line of 80, a margin of 3
// and two lines of 12, it becomes 88 by 28. The margin is kept for OnPaint, which must inset by
// the same amounts.
void ToolTip::DefinirTexte(const std::string& texte) {
  SetWindowText(texte);
  const CPolice& police = GetPolice();
  m_nMarge = police.Largeur(" ");
  int largeur = 0, lignes = 0;
  size_t debut = 0;
  for (;;) {
    size_t fin = texte.find('\n', debut);
    largeur = std::max(largeur, police.Largeur(texte.substr(debut, fin == std::string::npos ? fin : fin - debut)));
    ++lignes;
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
  int hauteur = lignes * (police.GetHauteur() + police.GetExternalLeading());
  // One-pixel border, the margin on both sides, one pixel above and below.
  gfx::Rect r = GetRectInParent();
  MoveWindow(r.left, r.top, largeur + 2 + 2 * m_nMarge, hauteur + 2 + 2, false);
}

void ToolTip::ShowTip(ui::Hwnd outil, gfx::Point p, const std::string* texte) {
  if (!IsCreated()) return;
  Tuer(1);
  Tuer(2);
  Tuer(3);
  m_dernierPoint = p;
  m_outilCourant = outil;
  std::string t;
  if (texte)
    t = *texte;
  else
    GetToolText(outil, t);
  DefinirTexte(SansBlancs(t));
  gfx::Size ecran = ui::Desktop::Current()->LogicalSize();
  gfx::Rect r = GetRectInParent();
  // The tip goes below the cursor and flips to the other side where it would leave the display: at
  // x 780 on a display 800 wide, a tip 60 wide starts at 720.
  int x = p.x, y = p.y + (2 * kHauteurCurseur) / 3;
  if (x + r.Width() > ecran.cx) x = p.x - r.Width();
  if (y + r.Height() > ecran.cy) y = p.y - r.Height();
  // A popup lives in display coordinates: no conversion to the owner's client area.
  MoveWindow(x, y, r.Width(), r.Height(), true);
  // An empty text does not bring the window up, yet the timers below still start, so a later poll
  // can pick up a text that the tool supplies by then.
  if (!GetWindowText().empty()) {
    ShowWindow(ui::SW_SHOW);
    BringWindowToTop();
  }
  UpdateWindow();
  Lancer(2, m_nDelaiMasquage);
  Lancer(3, kTimerPoll);
}

void ToolTip::OnPaint() {
  ui::PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  gfx::Rect client = GetClientRect();
  c.FillSolidRect(client, teinte::Palette(kFond));
  c.FrameRect(client, gfx::Brush::Solid(teinte::Palette(kBord)));
  const CPolice& police = GetPolice();
  std::string texte = GetWindowText().substr(0, 255);
  // Removes the border and margin counted in DefinirTexte, leaving exactly the text area.
  gfx::Rect zone = client.Inflate(-1 - m_nMarge, -2);
  int y = zone.top, h = police.GetHauteur() + police.GetExternalLeading();
  size_t debut = 0;
  for (;;) {
    size_t fin = texte.find('\n', debut);
    std::string ligne = texte.substr(debut, fin == std::string::npos ? fin : fin - debut);
    int l = police.Largeur(ligne);
    // Each line is aligned by itself: centred in an area 80 wide from 4, a line of 50 starts at
    // 19.
    int x = m_nAlignement == 0 ? zone.left : m_nAlignement == 2 ? zone.right - l : zone.left + (zone.Width() - l) / 2;
    police.Dessiner(c, x, y, ligne, 0, teinte::Palette(kTexte));
    y += h;
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
}

void ToolTip::OnDestroy() {
  Tuer(1);
  Tuer(2);
  Tuer(3);
}
