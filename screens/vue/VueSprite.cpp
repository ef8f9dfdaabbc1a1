/*
 * Runs a screen made of a background, sprites, sprite buttons and text windows loaded from one
 * storage file. One timer advances the animations and another polls the cursor, so that Survoler
 * can keep the hovered button in m_pSurvole. Mouse presses and releases act on that button and end
 * by posting its command to the main window. Changes mark rectangles and Rafraichir shows them,
 * while Geler and Degeler bracket longer work. The input handlers also record the kind and place
 * of the last click, from which the help topic is chosen.
 */
#include "screens/vue/VueSprite.h"

#include <algorithm>
#include <memory>

#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStream.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "screens/app/AppBase.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/MessageTest.h"
#include "screens/skin/SkinIo.h"
#include "screens/vue/BoutonDeSprite.h"

VLS_IMPLEMENT_SERIAL(CVueSprite, CBufferView, 1)

namespace {
constexpr int kCurseurMain = 3;
constexpr const char* kNomBouton = "Bouton-%d";

std::string NomBouton(int n) {
  // Large enough for any int: 7 characters of prefix, at most 11 for the number and the final
  // zero.
  char nom[32];
  std::snprintf(nom, sizeof nom, kNomBouton, n);
  return nom;
}
}  // namespace

CVueSprite::CVueSprite() : m_toolTip(LangueInterface(), 1) { m_sprites.GetNotification().SetVue(this); }

CVueSprite::CVueSprite(const char* nom, int gabarit) : CBufferView(nom, gabarit), m_toolTip(LangueInterface(), 1) {
  m_sprites.GetNotification().SetVue(this);
}

CVueSprite::~CVueSprite() {
  // One repaint batch: nothing is redrawn while the parts go.
  Geler();
  ViderTout();
  if (m_toolTip.IsCreated()) m_toolTip.DestroyWindow();
  m_aides.clear();
  m_zonesAide.clear();
  // The list is destroyed only after this body, so it is cut from the screen first and cannot call
  // into a view that is already gone.
  m_sprites.GetNotification().SetVue(nullptr);
}

void CVueSprite::OnDestroy() {
  KillTimer(kTimerSurvol);
  if (m_toolTip.IsCreated()) m_toolTip.DestroyWindow();
  CBufferView::OnDestroy();
}

// ---- loading

void CVueSprite::ViderTout() {
  if (m_pSurvole) {
    // The hand shown for the hovered button goes with it.
    CurseurGlobal().FinTemporaire();
    m_toolTip.Activate(false);
  }
  // Each button leaves m_boutons before it is deleted, so a search made meanwhile cannot find it.
  // Buttons go before the sprites because they hold pointers to them.
  while (!m_boutons.empty()) {
    CBoutonDeSprite* b = m_boutons.back();
    m_boutons.pop_back();
    delete b;
  }
  m_pSurvole = nullptr;
  m_sprites.SupprimerTout();
  m_fenetres.SupprimerTout();
  m_stockage.Fermer();
  m_fichier.clear();
  Reinitialiser();
}

void CVueSprite::Vider() {
  Geler();
  ViderTout();
  Degeler();
}

bool CVueSprite::Charger(const std::string& fichier) {
  // The entry value is kept because the loading steps may alter the counter. Both exits set it to
  // one above that value and call Degeler once: from 0 it is 1 just before the closing call,
  // whatever happened in between.
  const int gel = m_nGel;
  Geler();  // outer batch
  Geler();  // inner batch
  try {
    ViderTout();
    // Closes the inner batch by the counter alone, without going through Degeler, so the emptied
    // screen is not shown while the new one loads.
    --m_nGel;
    m_stockage.OuvrirFichier(fichier, false, true);
    // Set only once the file is open; if opening fails the name stays empty, as ViderTout left it.
    m_fichier = fichier;
    PreCharger(m_stockage);
    ChargerAides(m_stockage);
    ChargerFond(m_stockage);
    ChargerBoutons(m_stockage);
    std::string erreur;
    // False with an empty message is not an error, and loading goes on. Only a message turns it
    // into an exception.
    if (!m_fenetres.Charger(this, m_stockage, &erreur) && !erreur.empty())
      throw base::FileException(base::FileException::invalidFile, -1, fichier + ": " + erreur);
    PostCharger(m_stockage);
    for (CInterfaceControle* c : m_controles) c->Charger(this, m_stockage);
  } catch (const std::exception& e) {
    // The failure is reported here and then thrown again, so a caller must catch it but need not
    // report it. Parts loaded before the failure stay until the next ViderTout.
    MessageException(e);
    m_nGel = gel + 1;
    Degeler();
    throw;
  }
  m_nGel = gel + 1;
  Degeler();
  return true;
}

void CVueSprite::ChargerAides(CStorage& stockage) {
  m_aides.clear();
  m_zonesAide.clear();
  // The remembered click may name a control or sprite of the former file, so it is reset with the
  // maps.
  m_nTypeClic = kClicPoint;
  m_pointClic = {0, 0};
  m_nIdClic = 0;
  try {
    skin::CarteAides carte = skin::LireCarteAides(stockage);
    m_aides = std::move(carte.controles);
    m_zonesAide = std::move(carte.zones);
  } catch (const base::FileException&) {
    // No maps, or damaged ones: the screen has no help topics.
    m_aides.clear();
    m_zonesAide.clear();
  }
}

void CVueSprite::ChargerFond(CStorage& stockage) {
  try {
    CStream flux;
    flux.Ouvrir(stockage, "IMAGE");
    ZBmp z;
    z.Lire(flux);
    auto fond = std::make_unique<gfx::Img>(z.Detacher());
    SetFond(fond.release());
  } catch (const base::FileException& e) {
    // A page shows its parent's background; a screen of its own cannot do without one.
    if (!PartagerFond()) throw base::FileException(e.m_cause, e.m_lOsError, NomStockage(stockage.GetStorage()) + "/IMAGE");
  }
  InvaliderTout();
}

void CVueSprite::ChargerBoutons(CStorage& stockage) {
  // Numbers start at 1 and the first one that cannot be loaded ends the search: with Bouton-1,
  // Bouton-2 and Bouton-4 stored, two buttons are made. The unfinished third object is freed by
  // its unique_ptr.
  for (int n = 1;; ++n) {
    auto b = std::make_unique<CBoutonDeSprite>();
    if (!b->Charger(this, stockage, NomBouton(n))) break;
    m_boutons.push_back(b.release());
  }
}

CSprite* CVueSprite::ChargerSprite(const CStorage& stockage, int numero) {
  // A failed read throws here, before the list has changed. Afterwards the list owns the sprite,
  // and the returned pointer is only for use.
  CSprite* s = LireSprite(stockage, numero);
  AjouterSprite(s);
  // Started again now that it is in the list: an animation then runs the screen's timer.
  s->Demarrer();
  // Adding and starting do not mark the sprite's place, so it is marked here for the Rafraichir
  // that follows.
  s->Invalider();
  Rafraichir();
  return s;
}

// ---- sprites

void CVueSprite::AjouterSprite(CSprite* sprite) {
  if (!sprite || m_sprites.Contient(sprite)) return;
  m_sprites.Ajouter(sprite);
  Rafraichir();
}

void CVueSprite::SupprimerSprite(int numero) {
  CSprite* s = m_sprites.GetSprite(numero);
  if (!s) return;
  // Taken before Retirer and the deletion, because the place must still be repainted once the
  // sprite is gone.
  const gfx::Rect r = s->GetRect(true);
  m_sprites.Retirer(s);
  Invalider(r);
  // A button's sprite: the button makes a new one at its next state change.
  if (CBoutonDeSprite* b = s->GetBouton())
    if (std::find(m_boutons.begin(), m_boutons.end(), b) != m_boutons.end() && b->GetSprite() == s) b->OublierSprite();
  delete s;
  Rafraichir();
}

CSprite* CVueSprite::GetSprite(int numero) const { return m_sprites.GetSprite(numero); }

// ---- sprite buttons

CBoutonDeSprite* CVueSprite::GetBouton(int id) const {
  for (CBoutonDeSprite* b : m_boutons)
    if (b->GetId() == id) return b;
  return nullptr;
}

// The screen owns the button from here on and deletes it in SupprimerBouton or ViderTout.
void CVueSprite::AjouterBouton(CBoutonDeSprite* bouton) {
  if (!bouton || std::find(m_boutons.begin(), m_boutons.end(), bouton) != m_boutons.end()) return;
  m_boutons.push_back(bouton);
}

void CVueSprite::SupprimerBouton(int id) {
  auto it = std::find_if(m_boutons.begin(), m_boutons.end(), [&](CBoutonDeSprite* b) { return b->GetId() == id; });
  if (it == m_boutons.end()) return;
  CBoutonDeSprite* b = *it;
  if (CSprite* s = b->GetSprite()) Invalider(s->GetRect(true));
  // The hovered pointer must be dropped before the deletion, or the next mouse move or timer tick
  // would use a deleted button.
  if (b == m_pSurvole) {
    m_pSurvole = nullptr;
    m_toolTip.Activate(false);
  }
  m_boutons.erase(it);
  delete b;
}

void CVueSprite::CentrerBouton(int id, int x, int y) {
  CBoutonDeSprite* b = GetBouton(id);
  if (!b || !b->GetSprite()) return;
  // The unclipped rectangle is used, so a clip does not shift the centre. A 40 by 20 sprite
  // centred on (100, 100) is placed at (80, 90).
  const gfx::Rect r = b->GetSprite()->GetRect(false);
  // The button keeps the new place: its next state change builds the sprite there.
  b->Deplacer(x - r.Width() / 2, y - r.Height() / 2);
}

// Hidden sprites count here, unlike in Survoler.
CBoutonDeSprite* CVueSprite::GetBoutonAuPoint(int x, int y) const {
  CSprite* s = m_sprites.SpriteAuPoint(x, y);
  return s ? s->GetBouton() : nullptr;
}

void CVueSprite::DesactiverBoutons() {
  Geler();
  for (CBoutonDeSprite* b : m_boutons) b->SetEtat(3);
  Degeler();
}

// Only state 3, the one DesactiverBoutons sets, goes back to 0; hovered (2) and pressed (1)
// buttons keep their look. A button that was in state 3 before DesactiverBoutons is woken too.
void CVueSprite::ReactiverBoutons() {
  Geler();
  for (CBoutonDeSprite* b : m_boutons)
    if (b->GetEtat() == 3) b->SetEtat(0);
  Degeler();
}

void CVueSprite::BoutonAuPremierPlan(int id) { BoutonAuPremierPlan(GetBouton(id)); }

void CVueSprite::BoutonAuPremierPlan(CBoutonDeSprite* bouton) {
  if (!bouton || !bouton->GetSprite()) return;
  m_sprites.AuPremierPlan(bouton->GetSprite());
  Invalider(GetClientRect());
}

// ---- text windows and tooltip

CFenTexte* CVueSprite::GetFenTexte(ui::UINT id) const { return dynamic_cast<CFenTexte*>(GetDlgItem(id)); }

void CVueSprite::AjouterOutil(ui::Window* fenetre, const std::string& texte) {
  if (!fenetre) return;
  if (texte.empty())
    m_toolTip.AddToolAsk(fenetre);
  else
    m_toolTip.AddTool(fenetre, texte);
}

void CVueSprite::RetirerOutil(ui::Window* fenetre) {
  if (fenetre) m_toolTip.RemoveTool(fenetre);
}

void CVueSprite::RelayerToolTip(const ui::MSG& msg, bool activer) {
  if (activer) m_toolTip.Activate(true);
  if (m_toolTip.IsCreated()) m_toolTip.RelayEvent(msg);
}

bool CVueSprite::GetTexteBulle(std::string& texte) {
  texte.clear();
  // Text number 0 means the button has no bubble.
  if (!m_pSurvole || !m_pSurvole->IsVisible() || m_pSurvole->GetIdTexte() == 0) return false;
  texte = ChargerTexte(unsigned(m_pSurvole->GetIdTexte()));
  return true;
}

// ---- help topics

bool CVueSprite::ChercherIdAide(int controle, uint32_t& aide) const {
  // When nothing is found, aide is left untouched: callers put their default in it beforehand.
  auto it = m_aides.find(controle);
  if (it == m_aides.end()) return false;
  aide = it->second;
  return true;
}

// Key 0 of the map is the screen itself, and topic 1 is the answer when it has no entry.
uint32_t CVueSprite::GetIdAideEcran() const {
  uint32_t aide = 1;
  ChercherIdAide(0, aide);
  return aide;
}

void CVueSprite::SetIdAideEcran(uint32_t aide) { m_aides[0] = aide; }

// emplace keeps an entry that is already there, so a topic read from the file wins over this call.
// SetIdAideEcran, by contrast, replaces.
void CVueSprite::SetIdAide(int controle, uint32_t aide) { m_aides.emplace(controle, aide); }

// Looks for the most precise topic first: direct child window, sprite, zone, then the screen. It
// also records what was found as the last click, which GetIdAideCourant reads later, so calling it
// is not a mere query.
uint32_t CVueSprite::GetIdAideAuPoint(gfx::Point client) {
  uint32_t aide = 0;
  if (ui::Desktop* d = ui::Desktop::Current()) {
    ui::Window* w = d->WindowFromPoint(ClientToScreen(client));
    // A child numbered 0 is passed over, because key 0 would give the screen's topic.
    if (w && w != this && w->GetParent() == this && w->GetDlgCtrlID() != 0 &&
        ChercherIdAide(int(w->GetDlgCtrlID()), aide)) {
      m_nTypeClic = kClicControle;
      m_nIdClic = int(w->GetDlgCtrlID());
      return aide;
    }
  }
  if (CSprite* s = m_sprites.SpriteAuPoint(client.x, client.y); s && ChercherIdAide(s->GetNumero(), aide)) {
    m_nTypeClic = kClicSprite;
    m_nIdClic = s->GetNumero();
    // A hidden sprite that has a topic still ends the search, with 0 as the answer.
    return s->IsVisible() ? aide : 0;
  }
  m_nTypeClic = kClicPoint;
  m_pointClic = client;
  for (const ZoneAide& z : m_zonesAide)
    if (z.rect.Contains(client)) return z.aide;
  aide = 0;
  ChercherIdAide(0, aide);
  return aide;
}

// Answers from the last recorded click. A topic other than the screen's asks for a popup: with
// screen topic 10, a control mapped to 42 gives 42 and HELP_CONTEXTPOPUP. A control mapped to 10,
// or to nothing, gives 10 and HELP_CONTEXT.
uint32_t CVueSprite::GetIdAideCourant(unsigned& commande) const {
  commande = HELP_CONTEXT;
  uint32_t ecran = 0;
  ChercherIdAide(0, ecran);
  uint32_t aide = ecran;
  if (m_nTypeClic == kClicControle || m_nTypeClic == kClicSprite) {
    if (ChercherIdAide(m_nIdClic, aide)) commande = aide == ecran ? HELP_CONTEXT : HELP_CONTEXTPOPUP;
  } else {
    for (const ZoneAide& z : m_zonesAide)
      if (z.rect.Contains(m_pointClic)) {
        aide = z.aide;
        commande = aide == ecran ? HELP_CONTEXT : HELP_CONTEXTPOPUP;
        break;
      }
  }
  return aide;
}

// ---- right-click menu

void CVueSprite::CompleterMenuContextuel(ui::Menu*, gfx::Point, ui::Window*) {}

void CVueSprite::OnContextMenu(ui::Window* fenetre, gfx::Point ecran) {
  AppBase* app = GetAppBase();
  if (!app) return;
  std::vector<ui::Menu*> aSupprimer;
  ui::Menu* menu = app->CreerMenuContextuel(ecran.x, ecran.y, fenetre, this, aSupprimer);
  if (menu) {
    // TPM_RETURNCMD makes the call return the chosen identifier, or 0 if the menu is closed
    // without a choice. TPM_NONOTIFY keeps the menu from notifying its window, so the command has
    // to be posted below.
    unsigned commande = unsigned(menu->TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_NONOTIFY | ui::TPM_RIGHTBUTTON,
                                                      ecran.x, ecran.y, app->m_pMainWnd));
    OnChoixMenuContextuel(commande);
    if (commande == ID_CONTEXT_HELP) {
      unsigned aideCommande = HELP_CONTEXT;
      const uint32_t aide = GetIdAideCourant(aideCommande);
      app->WinHelp(aide, aideCommande);
    } else if (commande == ID_HELP) {
      uint32_t aide = 0;
      ChercherIdAide(0, aide);
      app->WinHelp(aide, HELP_CONTEXT);
    } else if (commande != 0) {
      PosterCommande(int(commande));
    }
  }
  // The menus must live until tracking is over, hence their deletion at the very end.
  for (ui::Menu* m : aSupprimer) delete m;
}

// ---- palettes

const gfx::Img* CVueSprite::AppliquerPaletteSprite(CSprite* sprite) {
  // Without the global palette the picture is handed back to the caller; with it, the palette is
  // applied here and null is returned.
  if (!sprite) return nullptr;
  if (!TablePalettes::Instance().globale) return sprite->GetImage();
  AppliquerPaletteImage(sprite->GetImage());
  return nullptr;
}

void CVueSprite::AppliquerPaletteImage(const gfx::Img* image) {
  if (!image || !TablePalettes::Instance().globale || !m_pDC) return;
  m_pDC->AppliquerPaletteImage(this, *image);
}

// ---- hover

bool CVueSprite::IsEcranOuEnfant(const ui::Window* w) const {
  for (; w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void CVueSprite::FinSurvol() {
  CBoutonDeSprite* b = m_pSurvole;
  // A disabled or hidden button keeps its state, but the cursor and tooltip below are reset in
  // every case.
  if (b && !b->IsDesactive() && b->IsVisible() && b->SetEtat(0)) Rafraichir();
  m_pSurvole = nullptr;
  CurseurGlobal().FinTemporaire();
  m_toolTip.Activate(false);
}

// Called on mouse moves and by the polling timer, which also notices the cursor leaving the
// window, when no more moves arrive.
void CVueSprite::Survoler(gfx::Point p, ui::Window* sous) {
  const bool dedans = IsEcranOuEnfant(sous);
  if (m_pSurvole) {
    CSprite* s = m_pSurvole->GetSprite();
    if (dedans && m_pSurvole->IsVisible() && s) {
      const int etat = m_pSurvole->GetEtat();
      // A hovered or pressed button with IsTestRect is held by its whole rectangle, so passing
      // over one of its transparent pixels does not end the hover.
      const bool rect = (etat == 1 || etat == 2) && m_pSurvole->IsTestRect();
      if (s->Contient(p.x, p.y, rect)) return;
    }
    FinSurvol();
  }
  if (!dedans) return;
  // A hidden button is not under the mouse: the exercise screen's hidden tabs share the places of
  // shown ones, and a hidden tab rebuilt in front took their clicks.
  CSprite* s = m_sprites.SpriteAuPoint(p.x, p.y, true);
  CBoutonDeSprite* b = s ? s->GetBouton() : nullptr;
  if (!b) return;
  m_pSurvole = b;
  // A disabled button is still remembered as hovered, so its tooltip works, but it gets neither
  // the hover look nor the hand.
  if (!b->IsDesactive()) {
    if (b->IsVisible() && b->SetEtat(2)) Rafraichir();
    CurseurGlobal().SetTemporaire(kCurseurMain);
  }
  m_toolTip.Activate(true);
}

// ---- messages

void CVueSprite::PosterCommande(int id) {
  // The command is posted, not sent: it runs after the current handler has returned, so one that
  // closes this screen does not pull it from under its own code.
  ui::Application* app = ui::Application::Get();
  if (app && app->m_pMainWnd && app->m_pMainWnd->IsCreated())
    app->m_pMainWnd->PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0);
}

void CVueSprite::OnTimer(ui::UINT id) {
  if (id == kTimerAnimation) {
    bool change = false;
    const auto& liste = m_sprites.GetSprites();
    // Avancer stands left of the || so that it is called for each sprite; the other way round, the
    // first change would stop the remaining animations for this tick.
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) change = (*it)->Avancer() || change;
    if (change) Rafraichir();
    return;
  }
  if (id == kTimerSurvol) {
    ui::Desktop* d = ui::Desktop::Current();
    if (!d) return;
    const gfx::Point curseur = d->GetCursorPos();
    Survoler(ScreenToClient(curseur), d->WindowFromPoint(curseur));
    return;
  }
  CBufferView::OnTimer(id);
}

void CVueSprite::OnMouseMove(ui::UINT flags, gfx::Point p) {
  Survoler(p, this);
  CBufferView::OnMouseMove(flags, p);
}

void CVueSprite::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  m_pointClic = p;
  m_nTypeClic = kClicPoint;
  // Relies on the hover already recorded, not on p. With a pressed look, the command waits for
  // OnLButtonUp.
  if (m_pSurvole && !m_pSurvole->IsDesactive()) {
    CBoutonDeSprite* b = m_pSurvole;
    const int id = b->GetId();
    m_nTypeClic = kClicSprite;
    m_nIdClic = id;
    // A button whose pressed look cannot be shown sends its command at once.
    if (b->IsVisible() && b->SetEtat(1))
      Rafraichir();
    else
      PosterCommande(id);
  } else if (CFenTexte* f = m_fenetres.GetSelection()) {
    f->Deselectionner(true);
    m_fenetres.SetSelection(nullptr);
  }
  CBufferView::OnLButtonDown(flags, p);
}

void CVueSprite::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  // Leaving the button while it is held down goes through FinSurvol, which forgets it, so a
  // release elsewhere sends no command.
  if (m_pSurvole && m_pSurvole->GetEtat() == 1) {
    const int id = m_pSurvole->GetId();
    if (m_pSurvole->SetEtat(2)) Rafraichir();
    PosterCommande(id);
  }
  CBufferView::OnLButtonUp(flags, p);
}

void CVueSprite::OnRButtonUp(ui::UINT flags, gfx::Point p) {
  CBufferView::OnRButtonUp(flags, p);
  // The menu handler expects screen coordinates, while the mouse message gives client ones.
  const gfx::Point ecran = ClientToScreen(p);
  SendMessage(WM_CONTEXTMENU, ui::WPARAM(GetSafeHwnd()), ui::MAKELPARAM(ecran.x, ecran.y));
}

bool CVueSprite::OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) {
  return CVueBase::OnSetCursor(w, hitTest, message);
}

bool CVueSprite::PreTranslateMessage(ui::MSG* msg) {
  ui::Window* w = ui::Window::FromHandle(msg->hwnd);
  if (w && IsEcranOuEnfant(w)) {
    switch (msg->message) {
      case ui::WM_SETFOCUS:
        m_nTypeClic = kClicControle;
        m_nIdClic = int(w->GetDlgCtrlID());
        break;
      case ui::WM_MOUSEMOVE:
      case ui::WM_LBUTTONDOWN:
      case ui::WM_LBUTTONUP:
      case ui::WM_RBUTTONDOWN:
      case ui::WM_RBUTTONUP:
      case ui::WM_MBUTTONDOWN:
      case ui::WM_MBUTTONUP:
        // Text windows relay their own mouse, at the screen's coordinates.
        if (m_toolTip.IsCreated() && !dynamic_cast<CFenTexte*>(w)) m_toolTip.RelayEvent(*msg);
        break;
      default:
        break;
    }
  }
  // This also covers windows outside the screen. Only this screen's own window records a point;
  // any other is recorded by its control number.
  if (w && (msg->message == ui::WM_SETFOCUS || msg->message == ui::WM_LBUTTONUP || msg->message == ui::WM_RBUTTONUP)) {
    if (w == this) {
      m_nTypeClic = kClicPoint;
      m_pointClic = {ui::GET_X_LPARAM(msg->lParam), ui::GET_Y_LPARAM(msg->lParam)};
    } else {
      m_nTypeClic = kClicControle;
      m_nIdClic = int(w->GetDlgCtrlID());
    }
  }
  return CBufferView::PreTranslateMessage(msg);
}

ui::LRESULT CVueSprite::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case WM_CONTEXTMENU:
      OnContextMenu(ui::Window::FromHandle(ui::Hwnd(w)), {ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)});
      return 0;
    case WM_TOOLTIPTEXT: {
      // The sender passes the address of its string in w and the asking screen's handle in l. The
      // result is 1 only when there is a text to show.
      auto* texte = reinterpret_cast<std::string*>(w);
      if (!texte) return 0;
      texte->clear();
      // A page asks through its tabbed screen's tooltip: the page answers for its own buttons.
      auto* ecran = dynamic_cast<CVueSprite*>(ui::Window::FromHandle(ui::Hwnd(l)));
      if (!ecran) ecran = this;
      return ecran->GetTexteBulle(*texte) ? 1 : 0;
    }
    default:
      return CBufferView::WindowProc(msg, w, l);
  }
}

// ---- the screen chain

void CVueSprite::DessinerZone(const gfx::Rect* r) {
  CBufferView::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  // Text windows draw their whole text: the buffer's clip keeps them inside the zone.
  const auto& liste = m_sprites.GetSprites();
  for (auto it = liste.rbegin(); it != liste.rend(); ++it)
    if (IsSousLesTextes(**it)) (*it)->Dessiner(m_pDC, m_origine, &zone);
  // SetClip wants coordinates with the DC's origin added, GetClipBox gives them without. A box {0,
  // 0, 50, 50} under origin (10, 10) is therefore saved as {10, 10, 60, 60}, ready to be given
  // back after the texts are drawn.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  m_pDC->SetClip(zone.Offset(m_origine).Offset(m_pDC->GetOrigin()));
  m_fenetres.Dessiner(m_pDC, m_origine.x, m_origine.y, &zone, nullptr);
  m_pDC->SetClip(avant);
  for (auto it = liste.rbegin(); it != liste.rend(); ++it)
    if (!IsSousLesTextes(**it)) (*it)->Dessiner(m_pDC, m_origine, &zone);
}

bool CVueSprite::Activer() {
  // The tooltip window is kept between activations, so it is created only the first time or after
  // it was destroyed.
  if (!m_toolTip.IsCreated()) m_toolTip.Create(this);
  m_toolTip.AddToolAsk(this);
  SetTimer(kTimerSurvol, kPeriodeSurvol);
  return CVueBase::Activer();
}

bool CVueSprite::Desactiver() {
  // Stops the polling, so a screen that is not active no longer reacts to the cursor through the
  // timer.
  KillTimer(kTimerSurvol);
  return CBufferView::Desactiver();
}
