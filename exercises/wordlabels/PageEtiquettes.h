#pragma once
// CPageEtiquettes: what the two word-label pages share (sentence ordering, gap fill): the label
// array's font, its drawing into the page's back buffer, the repaint of what the array changed,
// the grab cursor over labels, and the mouse: a press on a label starts a drag (the page holds
// the mouse), moves follow it, the release drops it; a double click sends the selected label to
// the first free place or takes it back. After every learner action that can complete the answer
// the type's completion test runs.
#include <cstdint>
#include <string>
#include <vector>

#include "exercises/labels/TrackerArray.h"
#include "exercises/page/TypeBase.h"
#include "screens/fonts/Police.h"

class CPageEtiquettes : public CTypeBase {
 public:
  CPageEtiquettes();
  ~CPageEtiquettes() override;

  void DessinerZone(const gfx::Rect* r = nullptr) override;
  bool Arreter() override;

  // The right label for each answer position.
  const std::vector<int32_t>& GetOrdre() const { return m_ordre; }
  bool GetMarques() const { return m_bMarques; }
  const CPolice& GetPoliceEtiquettes() const { return m_police; }
  // Hebrew and Arabic fonts: the labels wait and the answer reads from the right edge.
  static bool EstDroiteAGauche(const CPolice& police);

  // The learner's actions, in page coordinates (the mouse handlers call them; so do the tests).
  void Presser(gfx::Point p);
  void Deplacer(gfx::Point p);
  void Relacher(gfx::Point p);
  void DoubleClic(gfx::Point p);

  virtual CTrackerArray& Etiquettes() = 0;
  const CTrackerArray& Etiquettes() const { return const_cast<CPageEtiquettes*>(this)->Etiquettes(); }

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonUp(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

  // Whether the labels can be moved now (the sentence page answered by voice cannot).
  virtual bool Deplacable() const { return m_nEtat == esMontre || m_nEtat == esCommence; }
  // Right and complete: the solution command; complete and wrong: marks and the check command.
  void TestComplet();
  // The check and the solution of both pages; the type records its answer and end events.
  void CheckAnswer() override;
  void ShowSolution() override;
  virtual void EnregistrerReponse() = 0;
  virtual void EnregistrerFin() = 0;
  // Frames drawn around the page's areas, in page coordinates.
  virtual void DessinerCadres(CDibDC& dc, const gfx::Rect& zone) { (void)dc; (void)zone; }
  // The array's changed rectangles to the screen.
  void Repeindre();
  void FinCurseur();
  // A label of the page was touched by the learner: begun, buttons brought up to date.
  void Commencer();
  // The answer's label indices, one byte each (empty places 255 or skipped).
  std::vector<uint8_t> OctetsReponse(bool avecVides) const;
  // The missing-key message, titled with the exercise file's path.
  void MessageCleManquante(const std::string& cle) const;

  std::vector<int32_t> m_ordre;
  CPolice m_police;
  bool m_bMarques = false;
  bool m_bCurseur = false;
  bool m_bTire = false;
  bool m_bDoubleClic = false;  // the next release ends a double click
};
