#pragma once
// The voice-curve panes of the pronunciation trainer.
//
// `CFenCourbe` shows the amplitude and pitch curves of a sound (computed by the pane) or of a
// learner's take (borrowed), with a play cursor and a selection band. `CFenCarre` shows a score as
// up to seven squares. Neither paints itself: the trainer asks them to draw into its back buffer
// at their place, and they ask it to refresh their rectangle. Mouse input goes on to the trainer.
#include <cstdint>
#include <functional>
#include <vector>

#include "screens/draw/FenFille.h"

class CSound;

// Colours shared by the panes, the attempts list and the pronunciation list box.
constexpr gfx::Color kCouleurScoreBas = gfx::RGB(233, 168, 124);
constexpr gfx::Color kCouleurScoreHaut = gfx::RGB(151, 44, 11);

// The display of the voice curves (MAIN VoiceDisplayMode): 1 amplitude, 2 pitch, 3 both; any
// other value counts as 1. Read each time it is needed.
int GetModeAffichageVoix();
// Where the setting comes from (none: the program's settings); tests install their own.
void SetLecteurModeAffichageVoix(std::function<int()> lecteur);

class CFenCourbe : public CFenFille {
 public:
  CFenCourbe() = default;
  ~CFenCourbe() override = default;

  // Computes the curves of `son` into the pane's own bytes (made on the first call, one column
  // per client pixel) and asks for a refresh.
  void Calculer(CSound& son, gfx::Color couleur);
  // Borrows the curve bytes of a take (amplitude then pitch, `largeur` bytes each).
  void SetSerie(const uint8_t* courbes, int largeur, gfx::Color couleur);
  // Draws the pane into the trainer's back buffer at its place (parent's client coordinates).
  bool Dessiner(gfx::Canvas* dc, const gfx::Rect* clip);
  bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) override;
  // The play cursor at a fraction of the width; -1 removes it.
  void SetCurseur(float fraction);
  void DebutSelection(int x, gfx::Canvas* dc);
  void EtendreSelection(int x, gfx::Canvas* dc);
  void FinSelection(int x, gfx::Canvas* dc);
  bool GetSelection(int& debut, int& fin) const;
  // Drops the selection, whatever its width, and refreshes the pane.
  void EffacerSelection();
  void SetDesactive(bool desactive) { m_bDesactive = desactive; }
  // Asks the trainer to refresh the pane's place (a back-buffered screen's own refresh).
  void Invalider() override;

  bool IsDesactive() const { return m_bDesactive; }
  int GetLargeur() const { return m_nLargeur; }
  const uint8_t* GetCourbes() const { return m_pCourbes; }
  bool IsProprietaire() const { return m_bProprietaire; }
  gfx::Color GetCouleur() const { return m_couleur; }
  int GetCurseurX() const { return m_nCurseur; }

 protected:
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;

 private:
  void Transmettre(ui::UINT msg, ui::UINT flags, gfx::Point p);
  // Inverts the band between two x of the pane on its client area and, with `dc`, at its place.
  void Inverser(int x1, int x2, gfx::Canvas* dc);

  std::vector<uint8_t> m_propres;  // the bytes the pane made for a sound
  const uint8_t* m_pCourbes = nullptr;
  int m_nLargeur = 0;
  bool m_bProprietaire = false;
  gfx::Color m_couleur = gfx::PALETTERGB(0, 0, 0);
  int m_nCurseur = 0;
  bool m_bSelection = false;
  int m_nDebutSelection = 0;
  int m_nFinSelection = 0;
  bool m_bDesactive = false;
};

class CFenCarre : public CFenFille {
 public:
  static constexpr int kScoreMax = 7;

  void SetCouleurs(int seuil, gfx::Color dessous, gfx::Color dessus);
  void SetScore(int score);
  // Draws the squares at the pane's place, over `image` (the screen's background) when given.
  bool Dessiner(gfx::Canvas* dc, const gfx::Rect* clip, const gfx::Img* image);
  bool Dessiner(gfx::Canvas* dc, int origineX, int origineY, const gfx::Rect* clip, const gfx::Img* image) override;
  void Invalider() override;

  int GetScore() const { return m_nScore; }
  int GetSeuil() const { return m_nSeuil; }

 private:
  int m_nSeuil = 0;
  gfx::Color m_dessous = gfx::PALETTERGB(0, 0, 0);
  gfx::Color m_dessus = gfx::PALETTERGB(0, 0, 0);
  int m_nScore = 0;
};
