#pragma once
// The back-buffered screen and its elements.
//
// A `CBufferView` never paints straight to its window: it composes its pixels in the main
// window's back buffer (lent by `Placer`) and copies the changed parts. Everything drawn on the
// screen marks its rectangle with `Invalider`: a rectangle that overlaps the newest pending one is
// merged into it, any other is queued and one WM_USER+20 is posted, so one refresh serves a whole
// burst. While the freeze count is above 0 (or the window is hidden) nothing is refreshed and the
// rectangles wait. The screen also holds its background picture, the animation timer (20) of
// its sprites and the screen elements (`CInterfaceControle`) drawn over the background.
#include <list>
#include <vector>

#include "screens/vue/VueBase.h"

class CStorage;
class CBufferView;

// Repaint request of a back-buffered screen to itself.
constexpr ui::UINT WM_RAFRAICHIR = ui::WM_USER + 20;
constexpr ui::UINT kTimerAnimation = 20;
constexpr ui::UINT kTimerSurvol = 21;

// An element drawn into a screen's back buffer (countdown clock, statistics bar, title...).
class CInterfaceControle {
 public:
  virtual void SetVue(CBufferView* vue) { m_pVue = vue; }
  virtual int Detacher();
  // Draws the part that meets `r` (client coordinates) into the back buffer.
  virtual void Dessiner(const gfx::Rect& r) { (void)r; }
  virtual bool Charger(CBufferView* vue, CStorage& stockage);
  virtual gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY);
  virtual ~CInterfaceControle() = default;

  CBufferView* GetVue() const { return m_pVue; }
  CDibDC* GetDC() const { return m_pDC; }

 protected:
  CBufferView* m_pVue = nullptr;
  CDibDC* m_pDC = nullptr;
};

class CBufferView : public CVueBase {
  VLS_DECLARE_DYNCREATE(CBufferView)
 public:
  CBufferView();
  explicit CBufferView(const char* nom, int gabarit = kGabaritDefaut);
  ~CBufferView() override;

  // Own operations.
  virtual void AppliquerPalette();
  // Background and elements of `r` (client coordinates; none: the whole client area).
  virtual void DessinerZone(const gfx::Rect* r = nullptr);
  // Redraws and copies every pending rectangle; with `dc`, copies once onto it.
  virtual void Rafraichir(gfx::Canvas* dc = nullptr);
  virtual void OnControle(CInterfaceControle* element, int code) { (void)element; (void)code; }

  void OnDraw(gfx::Canvas& dc) override;
  int AjouterControle(CInterfaceControle* c) override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Desactiver() override;

  void Invalider(const gfx::Rect& r);
  void InvaliderTout() { Invalider(GetClientRect()); }
  void AfficherBuffer(gfx::Canvas& dc, const gfx::Rect* r = nullptr);
  void DessinerFond(const gfx::Rect* r);
  // Takes ownership of `fond` (may be null).
  bool SetFond(gfx::Img* fond);
  bool PartagerFond();
  void Reinitialiser();

  // The freeze count: no refresh while above 0; Degeler refreshes at once when it returns to 0.
  void Geler() { ++m_nGel; }
  void Degeler();
  int GetGel() const { return m_nGel; }

  int GetPeriode() const { return m_nPeriode; }
  void ArreterTimer();
  void DemarrerTimer(int periode);
  void RedemarrerTimer();

  CDibDC* GetBuffer() const { return m_pDC; }
  gfx::Point GetOrigine() const { return m_origine; }
  const gfx::Img* GetFond() const { return m_pFond; }
  bool IsFondPropre() const { return m_bFondPropre; }
  const std::list<gfx::Rect>& GetZones() const { return m_zones; }
  const std::vector<CInterfaceControle*>& GetControles() const { return m_controles; }

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 protected:
  int RealiserPalette(ui::WPARAM causeur);

  int m_nPeriode = 0;
  int m_nGel = 0;
  std::vector<CInterfaceControle*> m_controles;
  CDibDC* m_pDC = nullptr;
  gfx::Point m_origine;
  gfx::Img* m_pFond = nullptr;
  bool m_bFondPropre = false;
  std::list<gfx::Rect> m_zones;  // newest first
};

// Whether the display has 8 bits per pixel or fewer: recorded once by NoterAffichage8Bits (start-up),
// and answered on demand by IsAffichage8Bits.
void NoterAffichage8Bits();
bool GetAffichage8BitsNote();
bool IsAffichage8Bits();
