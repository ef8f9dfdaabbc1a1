#pragma once
// The screen "Video": the course video in a rectangle of the screen, timed subtitles under it in
// the course language and, when the learner wants, their translation; pause, cue by cue steps,
// full screen; the end of the film sends the learner to the video exercise (command 3902).
//
// Cues: two lists of times (ms) and texts, matched by position, sorted by time when read. The
// first entry is the film's start with a blank text, the last the film's length with a blank
// text; the cue index points at the next cue to show. The translation lists are read the same way
// and shown by the subtitle's index, never past their end.
//
// The end of the film is the end of its stream (the player's own report), not a position equal
// to the length. Full-screen play watches only this program's input (EntreeVideo.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/video/XMedia.h"
#include "screens/vue/VueSprite.h"

class CPolice;

// Set while a full-screen play is being started or runs (the main window then ignores display
// changes and the screen does not lay itself out).
extern bool VideoFullScreenActive;

class CVueVideo : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueVideo)
 public:
  static constexpr ui::UINT kTimerVideo = 10;
  static constexpr ui::UINT kPeriodeVideo = 500;
  static constexpr ui::UINT WM_SOUSTITRE = ui::WM_USER + 36;
  enum : int {
    kBoutonSuivant = 1800,
    kBoutonPrecedent = 1801,
    kBoutonLecture = 1802,
    kBoutonPleinEcran = 1803,
    kRectVideo = 1805,
    kFenSousTitre = 1806,
    kFenTraduction = 1807,
    kSpriteTraduction = 1808,
  };
  // Main-window commands.
  static constexpr int kCommandeVideo = 3792;
  static constexpr int kCommandeDialogue = 3784;
  static constexpr int kCommandeVideoEx = 3902;
  static constexpr int kCommandeDictionnaire = 3789;
  static constexpr int kCommandeMotSonore = 3790;
  // Keys forwarded by the main window as commands.
  static constexpr int kCommandePageHaut = 50;
  static constexpr int kCommandePageBas = 51;
  static constexpr int kCommandePause = 52;

  CVueVideo();
  ~CVueVideo() override;

  bool Activer() override;
  bool Desactiver() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Demarrer() override;
  // The translation line's panel stands only while a translation line can show.
  void MontrerPanneauTraduction();
  bool IsSousLesTextes(const CSprite& sprite) const override { return sprite.GetNumero() == kSpriteTraduction; }
  bool Arreter() override;
  bool IsKeptInHistory() override { return m_bGarde; }
  std::string GetTitre() override;
  bool IsTraduisible() override { return m_bTraductionDispo; }
  void SetTraductionVisible(bool visible) override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;
  void Serialize(archive::Archive& ar) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  void OnLecturePause();
  void OnSousTitreSuivant();
  void OnSousTitrePrecedent();
  void OnPleinEcran();
  void OnRecommencer();
  void OnAfficherSousTitre(uint32_t position);
  void OnFinPleinEcran();

  // State, for the shell and the tests.
  CXMedia* GetLecteur() const { return m_pLecteur; }
  uint32_t GetIndex() const { return m_nIndex; }
  uint32_t GetPositionVideo() const { return m_nPosition; }
  const std::vector<uint32_t>& GetTemps() const { return m_temps; }
  const std::vector<std::string>& GetTextes() const { return m_textes; }
  const std::vector<std::string>& GetTraductions() const { return m_traductions; }
  bool IsPause() const { return m_bPause; }
  bool IsPleinEcran() const { return m_bPleinEcran; }
  int GetClasseVitesse() const { return m_nVitesse; }
  int GetTolerance() const { return m_nTolerance; }
  const std::string& GetCheminVideo() const { return m_strVideo; }
  const gfx::Rect& GetRectVideo() const { return m_rectVideo; }

 protected:
  // The skin file of the screen (the display set's "Video").
  virtual std::string GetFichierSkin();
  void OnTimer(ui::UINT id) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;

 private:
  void CreerLecteur();
  void AfficherCue(uint32_t i);
  void AfficherTraduction(uint32_t i);
  void QuitterPleinEcranFin();
  void Terminer();
  uint32_t LirePosition();
  void ChoisirImageLecture(int jeu);
  void BornerIndex();

  CXMedia* m_pLecteur = nullptr;
  std::string m_strErreur;
  gfx::Rect m_rectVideo;
  bool m_bGarde = true;
  bool m_bPause = false;
  bool m_bDesactive = false;
  bool m_bLecteurRefuse = false;  // the video could not be opened since the screen was activated
  bool m_bPleinEcran = false;
  uint32_t m_nIndex = 0;
  int m_nVitesse = 0;
  uint32_t m_nPosition = 0;
  int m_nTolerance = 300;
  std::string m_strVideo;
  std::vector<std::string> m_textes;
  std::vector<uint32_t> m_temps;
  std::vector<std::string> m_traductions;
  std::vector<uint32_t> m_tempsTraduction;
  CPolice* m_pPoliceSousTitre = nullptr;
  CPolice* m_pPoliceTraduction = nullptr;
  // The table's fonts at the look's sizes, so that the lines fill their bands.
  std::unique_ptr<CPolice> m_policeSousTitre, m_policeTraduction;
  std::unique_ptr<CContexte> m_pContexteMenu;
  bool m_bTraductionDispo = false;
  bool m_bAvi = false;
};

// Reads a subtitle file into cue lists sorted by time (a file written out of order still steps
// forwards); false, the lists untouched, when it cannot be read.
bool LireSousTitresTries(const std::string& chemin, std::vector<uint32_t>& temps, std::vector<std::string>& textes);
