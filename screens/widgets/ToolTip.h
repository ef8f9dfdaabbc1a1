#pragma once
// The program's tooltip: a pale yellow popup that shows a text near the cursor once it has rested
// 300 ms on a registered window (a tool), and hides on a click, a key, after 20 s or when the
// cursor leaves. The owner relays its mouse and key messages (`RelayEvent`); a tool has a fixed
// text or is asked for it at showing time with WM_TOOLTIPTEXT. The popup is placed in display
// coordinates, below the cursor, flipped left or up at the display's edges.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"

// Sent to a tool: wParam = std::string* to fill (holds the last text), lParam = the tool's handle.
constexpr ui::UINT WM_TOOLTIPTEXT = ui::WM_USER + 33;

class ToolTip : public ui::Window {
 public:
  // The look's panel: white, an ink outline, body text.
  static constexpr gfx::Color kFond = teinte::kBlanc;
  static constexpr gfx::Color kBord = teinte::kEncre;
  static constexpr gfx::Color kTexte = teinte::kTexte;
  static constexpr int kHauteurCurseur = 32;  // SM_CYCURSOR

  struct Outil {
    ui::Hwnd hwnd = 0;
    bool askForTxt = false;
    std::string texte;
  };

  // Alignment 0 left, 2 right, any other centred.
  explicit ToolTip(int langue = 14, int alignement = 0);
  ~ToolTip() override;

  bool Create(ui::Window* proprietaire, uint32_t style = 0);
  // A tool with a fixed text, or (AddToolAsk) one asked with WM_TOOLTIPTEXT at showing time.
  void AddTool(ui::Window* outil, const std::string& texte) { Ajouter(outil, texte, false); }
  void AddToolAsk(ui::Window* outil) { Ajouter(outil, {}, true); }
  void RemoveTool(ui::Window* outil);
  void Activate(bool actif);
  void RelayEvent(const ui::MSG& msg);
  void Hide();
  void ShowTip(ui::Hwnd outil, gfx::Point p, const std::string* texte = nullptr);
  bool GetToolText(ui::Hwnd outil, std::string& texte);
  void SetDelaiMasquage(int ms) { m_nDelaiMasquage = ms; }

  bool IsActif() const { return m_bActif != 0; }
  ui::Hwnd GetOutilCourant() const { return m_outilCourant; }
  bool IsTimerActif(int n) const { return m_timers[n] != 0; }
  int GetAlignement() const { return m_nAlignement; }
  const CPolice& GetPolice() const;
  size_t GetNombreOutils() const { return m_outils.size(); }
  ui::Hwnd FindTool(gfx::Point ecran) const;

 protected:
  void OnTimer(ui::UINT id) override;
  void OnPaint() override;
  void OnDestroy() override;

 private:
  void Ajouter(ui::Window* outil, const std::string& texte, bool demander);
  void Tuer(int n);
  void Lancer(int n, int ms);
  void Lancer1(ui::Hwnd outil, gfx::Point p, int ms);
  void DefinirTexte(const std::string& texte);
  void RelayerTimer();

  uint8_t m_bActif = 1;
  ui::Hwnd m_outilCourant = 0;
  uint8_t m_bTimer1Libre = 1;
  int m_nDelaiAffichage = 300, m_nDelaiReaffichage = 200, m_nDelaiMasquage = 20000;
  ui::UINT m_timers[4] = {0, 0, 0, 0};
  int m_nMarge = 0;
  int m_nAlignement = 0;
  gfx::Point m_dernierPoint;
  std::map<ui::Hwnd, Outil> m_outils;
};
