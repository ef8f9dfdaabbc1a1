#pragma once
// The two players of the video interface over the one film engine: `CXMMci` (the device player,
// speed figures in thousandths, a silent slow motion) and `CXMAmovie` (the graph player, speed as
// a rate). `CXMFilm` holds what they share: the film, the window that shows it in the owner, the
// window over the whole display for full-screen play, and the picture timer.
//
// The picture window repaints itself from a timer (every 20 ms of base::clock() while a film is
// open): it takes the picture due at the film's position and invalidates itself when it changed.
// When a play ends the owner receives MM_MCINOTIFY (wParam 1, "successful"), once per play.
#include <memory>
#include <string>

#include "content/video/XMedia.h"
#include "platform/ui/Window.h"
#include "platform/video/Film.h"

constexpr ui::UINT MM_MCINOTIFY = 0x03B9;
constexpr ui::WPARAM MCI_NOTIFY_SUCCESSFUL = 1;

class CXMFilm;

// The window that shows a player's picture.
class CFenetreFilm : public ui::Window {
 public:
  static constexpr ui::UINT kTimerImage = 1;
  static constexpr ui::UINT kPeriodeImage = 20;
  explicit CFenetreFilm(CXMFilm& lecteur) : m_lecteur(lecteur) {}

 protected:
  void OnPaint() override;
  void OnTimer(ui::UINT id) override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;

 private:
  CXMFilm& m_lecteur;
};

class CXMFilm : public CXMedia {
 public:
  ~CXMFilm() override;

  int SetFenetre(ui::Window* proprietaire) override;
  int Ouvrir(const char* chemin, const gfx::Rect& rect) override;
  int Fermer() override;
  int InitialiserTemps() override { return m_nErreur = kErreurVideoAucune; }
  int Placer(const gfx::Rect& rect, bool fenetre) override;
  void GetErreur(std::string& texte) override;
  int Jouer(int mode, bool repeter) override;
  int Suspendre() override;
  int Arreter(long position) override;
  uint32_t GetDebut() override { return 0; }
  uint32_t GetDuree() override;
  int SetPosition(uint32_t ms) override;
  uint32_t GetPosition() override;
  int SetModeAffichage(int mode) override;
  virtual int GetCodeErreur() { return m_nErreur; }
  // The device can seek both ways and shows a picture.
  virtual bool VerifierCapacites();
  virtual double GetVitesse() = 0;
  virtual int Liberer() {
    Fermer();
    return 0;
  }

  // The stream is over (read by the screens instead of comparing the position with the length).
  bool IsFinFlux();
  bool IsPleinEcran() const { return m_bPleinEcran; }
  // The window that shows the picture now (the full-screen one while it plays so), or null.
  ui::Window* GetFenetreImage();
  video::Film& GetFilm() { return m_film; }
  // Whether the owner hears of the end of a play (on by default).
  void SetNotification(bool oui) { m_bNotifier = oui; }
  // Called by the picture timer.
  void Avancer();
  void Dessiner(ui::Window& fenetre, gfx::Canvas& dc);

 protected:
  explicit CXMFilm(video::DeviceFactory peripheriques = {});
  int Enregistrer(int erreur) { return m_nErreur = erreur; }
  void QuitterPleinEcran();

  video::Film m_film;
  std::unique_ptr<CFenetreFilm> m_fenetre;
  std::unique_ptr<CFenetreFilm> m_plein;
  std::string m_strChemin;
  gfx::Rect m_rect;
  int m_nErreur = kErreurVideoAucune;
  bool m_bPleinEcran = false;
  bool m_bRepeter = false;
  bool m_bNotifie = false;
  bool m_bNotifier = true;
};

class CXMMci : public CXMFilm {
 public:
  explicit CXMMci(video::DeviceFactory peripheriques = {}) : CXMFilm(std::move(peripheriques)) {}
  int SetVitesse(int classe) override;
  double GetVitesse() override { return m_dVitesse; }
  // Shows the picture in `fenetre` (a window of the caller) instead of the player's own window.
  int SetFenetreVideo(ui::Window* fenetre);
  ui::Window* GetFenetreVideo() { return GetFenetreImage(); }

 private:
  double m_dVitesse = 1000;
};

class CXMAmovie : public CXMFilm {
 public:
  explicit CXMAmovie(video::DeviceFactory peripheriques = {}) : CXMFilm(std::move(peripheriques)) {}
  int SetVitesse(int classe) override;
  double GetVitesse() override { return m_dTaux; }

 private:
  double m_dTaux = 1.0;
};

// The sound device every new player uses (tests install the virtual one); empty: SDL's.
void SetFabriquePeripheriqueVideo(video::DeviceFactory fabrique);
// Slows speech down by 1/speed with the program's time stretch, starting where the sound given does.
std::vector<int16_t> EtirerSon(const std::vector<int16_t>& son, double vitesse);
