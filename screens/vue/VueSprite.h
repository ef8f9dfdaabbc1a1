#pragma once
// The screen whose look comes from a screen-skin file (.ECE): background picture, sprite buttons,
// text windows, help-topic maps and sprites loaded on demand. Over the back-buffered screen it
// keeps the depth-ordered sprite list, turns hover and clicks on sprite buttons into commands
// posted to the main window, shows a tooltip, and offers a right-click menu with context help.
//
// The skin file stays open while the screen shows: buttons change image sets from it and screens
// read further elements from it (`GetStockage`). `Charger` may be called again; it empties the
// screen first.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "screens/draw/FenFille.h"
#include "screens/skin/CarteAides.h"
#include "screens/textwin/EcranTexte.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BufferView.h"
#include "screens/vue/Sprite.h"
#include "screens/widgets/ToolTip.h"

namespace ui {
class Menu;
}

class CBoutonDeSprite;

// The right-click menu request: wParam the window clicked, lParam the display point.
using ui::WM_CONTEXTMENU;

class CVueSprite : public CBufferView, public IEcranTexte, public CInvalidable {
  VLS_DECLARE_DYNCREATE(CVueSprite)
 public:
  // Which element the last help request or click was about.
  enum TypeClic : int { kClicControle = 0, kClicSprite = 1, kClicPoint = 2 };
  using ZoneAide = skin::ZoneAide;
  static constexpr int kPeriodeSurvol = 200;

  CVueSprite();
  explicit CVueSprite(const char* nom, int gabarit = kGabaritDefaut);
  ~CVueSprite() override;

  // ---- loading
  // Loads the whole screen from a skin file; true. A failure is reported (test mode) and raised.
  virtual bool Charger(const std::string& fichier);
  // Called with the open skin storage before anything is read, and after the text windows.
  virtual void PreCharger(CStorage& stockage) { (void)stockage; }
  virtual void PostCharger(CStorage& stockage) { (void)stockage; }
  virtual void ChargerAides(CStorage& stockage);
  virtual void ChargerFond(CStorage& stockage);
  virtual void ChargerBoutons(CStorage& stockage);
  // Reads sprite `numero` of `stockage`, inserts it by depth and refreshes; the sprite.
  CSprite* ChargerSprite(const CStorage& stockage, int numero);
  // In one repaint batch: no buttons, sprites or text windows, skin file closed, no background.
  void Vider();

  // ---- sprites
  void AjouterSprite(CSprite* sprite);
  void SupprimerSprite(int numero);
  CSprite* GetSprite(int numero) const;
  CListeSprite& GetListeSprite() { return m_sprites; }

  // ---- sprite buttons
  CBoutonDeSprite* GetBouton(int id) const;
  void SupprimerBouton(int id);
  // Puts the centre of the button's picture at (x, y); the button keeps that place afterwards.
  void CentrerBouton(int id, int x, int y);
  CBoutonDeSprite* GetBoutonAuPoint(int x, int y) const;
  // Every button to state 3 / every disabled button back to 0, each in one repaint batch.
  void DesactiverBoutons();
  void ReactiverBoutons();
  void BoutonAuPremierPlan(int id);
  void BoutonAuPremierPlan(CBoutonDeSprite* bouton);
  // Adds an already loaded button (owned from now on).
  void AjouterBouton(CBoutonDeSprite* bouton);
  const std::vector<CBoutonDeSprite*>& GetBoutons() const { return m_boutons; }
  CBoutonDeSprite* GetBoutonSurvole() const { return m_pSurvole; }
  // A tabbed screen answers true: its buttons hit-test by opaque pixel even while hovered.
  virtual bool IsOnglet() const { return false; }

  // ---- text windows and tooltip
  CFenTexte* GetFenTexte(ui::UINT id) const;
  CListeFenTexte& GetListeFenTexte() { return m_fenetres; }
  void AjouterOutil(ui::Window* fenetre, const std::string& texte) override;
  void RetirerOutil(ui::Window* fenetre) override;
  void RelayerToolTip(const ui::MSG& msg, bool activer) override;
  bool IsWordToolTipEnabled() override { return CVueBase::IsWordToolTipEnabled(); }
  ToolTip& GetToolTip() { return m_toolTip; }
  // The tooltip text of this screen's hovered button: true with `texte` filled.
  bool GetTexteBulle(std::string& texte);

  // ---- help topics
  bool ChercherIdAide(int controle, uint32_t& aide) const;
  uint32_t GetIdAideEcran() const;
  void SetIdAideEcran(uint32_t aide);
  void SetIdAide(int controle, uint32_t aide);
  uint32_t GetIdAideAuPoint(gfx::Point client);
  uint32_t GetIdAideCourant(unsigned& commande) const;
  const std::map<int, uint32_t>& GetAidesControles() const { return m_aides; }
  const std::vector<ZoneAide>& GetZonesAide() const { return m_zonesAide; }
  int GetTypeClic() const { return m_nTypeClic; }
  int GetIdClic() const { return m_nIdClic; }
  gfx::Point GetPointClic() const { return m_pointClic; }

  // ---- right-click menu
  virtual void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre);
  virtual void OnChoixMenuContextuel(unsigned& commande) { (void)commande; }

  // ---- palettes
  // On palette displays the picture's entries 10 to 149 go to the system palette and the buffer
  // (null is answered); elsewhere the sprite's picture, untouched.
  const gfx::Img* AppliquerPaletteSprite(CSprite* sprite);
  void AppliquerPaletteImage(const gfx::Img* image);

  // ---- hover processing at a client point, `sous` being the window under the cursor
  void Survoler(gfx::Point client, ui::Window* sous);

  // The open skin storage (empty before loading).
  CStorage& GetStockage() { return m_stockage; }
  const std::string& GetFichier() const { return m_fichier; }

  // ---- the screen chain
  bool Activer() override;
  bool Desactiver() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  // A sprite that is a panel behind a text window: drawn before the text windows, not over them.
  virtual bool IsSousLesTextes(const CSprite& sprite) const { (void)sprite; return false; }
  bool PreTranslateMessage(ui::MSG* msg) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  void Invalider(const gfx::Rect& r) override { CBufferView::Invalider(r); }

 protected:
  void OnTimer(ui::UINT id) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnRButtonUp(ui::UINT flags, gfx::Point p) override;
  // `fenetre` clicked, display point `ecran`.
  virtual void OnContextMenu(ui::Window* fenetre, gfx::Point ecran);
  void OnDestroy() override;

  // Posts WM_COMMAND with `id` to the main window.
  void PosterCommande(int id);
  bool IsEcranOuEnfant(const ui::Window* w) const;
  void FinSurvol();
  void ViderTout();

  CListeSprite m_sprites;
  std::vector<CBoutonDeSprite*> m_boutons;
  CBoutonDeSprite* m_pSurvole = nullptr;
  CListeFenTexte m_fenetres;
  ToolTip m_toolTip;
  CStorage m_stockage;
  std::string m_fichier;
  std::map<int, uint32_t> m_aides;
  std::vector<ZoneAide> m_zonesAide;
  int m_nTypeClic = kClicPoint;
  int m_nIdClic = 0;
  gfx::Point m_pointClic;
};
