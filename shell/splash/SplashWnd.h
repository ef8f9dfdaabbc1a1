#pragma once
// The splash window: the introduction picture in the middle of the screen, the course medium's
// introduction text on it and a one-line status below, while the program starts.
//
// Its picture is the configuration's intro picture in the program folder (none when it cannot be
// read: the window is then not made). On palette displays it shows through the program's global
// palette; elsewhere through a palette made from the picture, which it owns and lets go of when it
// ends. A click does nothing, and WM_CLOSE closes it only once `SetFermeture` was called, so only
// the application ends it.
#include <atomic>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Window.h"
#include "screens/chrono/Evenement.h"
#include "screens/fonts/Police.h"

class CConfiguration;

// The status-line message: wParam the text number (0: empty), lParam unused.
constexpr ui::UINT WM_SPLASH_STATUT = ui::WM_USER + 23;

class SplashWnd : public ui::Window {
 public:
  static constexpr int kTailleStatut = 7;
  static constexpr int kPoliceSplash = 3;  // the font of the table the two fonts copy

  // `config`: where the picture and the texts come from (null: TheConfiguration()).
  explicit SplashWnd(CConfiguration* config = nullptr);
  ~SplashWnd() override;

  // Reads the picture and makes the owner and the splash window; false without a picture or a
  // window.
  bool Creer();
  void SetFermeture() { m_bFermeture = true; }
  bool IsFermeture() const { return m_bFermeture; }
  // Set once WM_CREATE has been handled.
  CEvenement& GetEvenementCreation() { return m_creation; }

  const gfx::Img& GetImage() const { return m_image; }
  const gfx::Palette* GetPalette() const { return m_pPalette; }
  bool IsPalettePropre() const { return m_palettePropre != nullptr; }
  int GetLargeur() const { return m_nLargeur; }
  int GetHauteur() const { return m_nHauteur; }
  const ui::Window& GetProprietaire() const { return m_proprietaire; }
  const std::string& GetTexteIntro() const { return m_strIntro; }
  const std::string& GetTexteStatut() const { return m_strStatut; }
  const gfx::Rect& GetRectIntro() const { return m_rectIntro; }
  const gfx::Rect& GetRectStatut() const { return m_rectStatut; }
  const CPolice* GetPoliceIntro() const { return m_pPoliceIntro.get(); }
  const CPolice* GetPoliceStatut() const { return m_pPoliceStatut.get(); }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  int OnCreate() override;
  void OnPaint() override;
  void OnLButtonDown(ui::UINT, gfx::Point) override {}
  void OnClose() override;

 private:
  CConfiguration& Config() const;
  void RealiserPalette();

  CConfiguration* m_pConfig;
  gfx::Img m_image;
  ui::Window m_proprietaire;
  const gfx::Palette* m_pPalette = nullptr;
  std::unique_ptr<gfx::Palette> m_palettePropre;
  int m_nLargeur = 0, m_nHauteur = 0;
  std::atomic<bool> m_bFermeture{false};
  std::unique_ptr<CPolice> m_pPoliceIntro;
  std::string m_strIntro;
  gfx::Rect m_rectIntro;
  std::unique_ptr<CPolice> m_pPoliceStatut;
  std::string m_strStatut;
  gfx::Rect m_rectStatut;
  CEvenement m_creation;
};

// One line of `texte` in `police`, black, centred both ways in `r` and clipped to it.
void DessinerLigneCentree(gfx::Canvas& dc, const CPolice* police, const std::string& texte, const gfx::Rect& r);
