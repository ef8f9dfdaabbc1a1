#pragma once
// The learner's takes in the pronunciation trainer and their list.
//
// `CUneSerie` is one take: the recording the engine made, its number, its score and the place it
// belongs to. Each take keeps its own curve bytes (amplitude then pitch, curve-length bytes
// each), so dropping one take never pulls the bytes from under the pane that shows another. The
// recording file belongs to the take and goes with it.
//
// `CSerieListe` is the owner-drawn list of the attempts: each row shows the take's number and its
// score as bars against the acceptance threshold; a black mark at the threshold runs through the
// whole list. Rows stay in take-number order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "coursedata/context/Contexte.h"
#include "speech/phonetic/ListeDessinee.h"
#include "speech/sound/CSound.h"

class CDibDC;

class CUneSerie : public CSound {
 public:
  // Loads the recording; the curves are computed once when the sound is usable. `modele` (may be
  // null) lends its voiced part so that both curves line up.
  CUneSerie(const std::string& fichier, uint16_t numero, const CContextePronon& place, int score, int longueur,
            int demiHauteur, const CSound* modele);
  ~CUneSerie() override;

  // Computes the curves into the take's own bytes; true on success.
  bool CalculerCourbe();
  // The curve bytes (2 x curve length), null when none could be computed.
  const uint8_t* GetCourbe() const { return m_nEtatCourbe == 0 && !m_courbes.empty() ? m_courbes.data() : nullptr; }

  uint16_t GetNumero() const { return m_nNumero; }
  int GetScore() const { return m_nScore; }
  const CContextePronon& GetPlace() const { return m_place; }
  int GetEtatCourbe() const { return m_nEtatCourbe; }
  int GetLongueurCourbe() const { return m_nLongueur; }
  int GetMotMarque() const { return m_nMotMarque; }
  void SetMotMarque(int mot) { m_nMotMarque = mot; }

 private:
  uint16_t m_nNumero;
  int m_nScore;
  CContextePronon m_place;
  int m_nEtatCourbe = 1;
  int m_nLongueur;
  int m_nDemiHauteur;
  int m_nMotMarque = -1;
  std::vector<uint8_t> m_courbes;
};

// The text of a row: a blank, then the take number modulo 100 with two digits.
std::string TexteNumeroSerie(unsigned numero);

class CSerieListe : public ListeDessinee {
 public:
  static constexpr ui::UINT kId = 1125;

  // An owner-drawn, notifying list with a scroll bar, a child of the trainer, empty rectangle.
  bool Creer(ui::Window* parent);
  // Item height = screen width / 40; the margin is where the bars start.
  void SetHauteur(int largeurEcran, int marge);
  // The trainer's back buffer, copied under each row (the list looks transparent).
  void SetFond(CDibDC* fond) { m_pFond = fond; }
  // The threshold is read for each row; tests and the trainer install where it comes from.
  void SetSeuil(std::function<int()> seuil) { m_seuil = std::move(seuil); }

  // Appends a take (takes come in number order); the row index, -1 for none.
  int Ajouter(const CUneSerie* serie);
  void Retirer(const CUneSerie* serie);
  void Vider();
  // The take of a row, null outside.
  const CUneSerie* GetSerie(int index) const;
  int Chercher(const CUneSerie* serie) const;
  int GetMarge() const { return m_nMarge; }

  void DrawItem(ui::DRAWITEMSTRUCT* d) override;
  void MeasureItem(ui::MEASUREITEMSTRUCT* m) override;

  // Where the bars of a row of width `largeur` go: bar i (1..7) from `gauche[i]` to `droite[i]`.
  static void PlacerBarres(int largeur, int marge, int seuil, int (&gauche)[8], int (&droite)[8]);
  // The x of the threshold mark in a list of client width `largeur`.
  static int XSeuil(int largeur, int marge, int seuil);

 protected:
  void OnPaint() override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  int Seuil() const;

  std::vector<const CUneSerie*> m_series;
  CDibDC* m_pFond = nullptr;
  std::function<int()> m_seuil;
  int m_nMarge = 0;
};
