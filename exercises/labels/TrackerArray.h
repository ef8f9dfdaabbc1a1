#pragma once
// Word labels an exercise page builds its answer from, and the arrays that hold them.
// CRectTrackerTest is one draggable label: its text with a capitalised and a punctuated variant,
// a colour state and a home place in the label area. CTrackerArray keeps the labels of one
// exercise, their home area and a row answer (sentence ordering); CTrackerArray3 answers into
// fixed gap points of a text (gap fill). The page drives them from its mouse handlers: BeginDrag
// on button down (the page captures the mouse), MoveDrag while it moves, EndDrag on release.
//
// Text extents come from a measuring function (text, font size in points), so the layout rules
// do not depend on a device. Every label and answer index handed in is checked.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/Object.h"
#include "platform/gfx/Geometry.h"

class CTrackerArray;

class CRectTrackerTest {
 public:
  enum Etat { kLache = 0, kNormal = 1, kPlace = 2, kJuste = 3, kFaux = 4, kTire = 5 };

  CRectTrackerTest() = default;
  explicit CRectTrackerTest(std::string texte);

  void SetTexte(std::string texte);
  const std::string& GetTexte() const { return m_strTexte; }
  // The text as the label shows it now.
  const std::string& GetTexteAffiche() const;
  static std::string MakeCapitalised(const std::string& t);
  static std::string MakePunctuated(const std::string& t);
  // Colour of a state, palette-relative RGB.
  static uint32_t Couleur(int etat);

  void GoHome();
  gfx::Point Centre() const { return {(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2}; }
  void PlacerEn(int x, int y) { m_rect = {x, y, x + m_nLargeur, y + m_nHauteur}; }

  std::string m_strTexte, m_strMajuscule, m_strPonctue;
  int32_t m_nEtat = kNormal;
  CTrackerArray* m_pProprietaire = nullptr;
  bool m_bSurligne = false;
  int32_t m_nLargeur = 0, m_nHauteur = 0;
  int32_t m_nHomeX = 0, m_nHomeY = 0;
  bool m_bMajuscule = false, m_bPonctue = false;
  gfx::Rect m_rect;
};

class CTrackerArray : public archive::Object {
  VLS_DECLARE_DYNCREATE(CTrackerArray)
 public:
  // (text, size in points) -> extent.
  using Mesure = std::function<gfx::Size(const std::string&, int)>;
  // Below this size the row layout stops shrinking and uses several rows.
  static constexpr int kTailleMinimale = 8;

  CTrackerArray() : CTrackerArray(false) {}
  explicit CTrackerArray(bool large);
  ~CTrackerArray() override = default;

  void Serialize(archive::Archive& ar) override;

  void SetEspacement(bool large) { m_nEspacement = large ? 15 : 4; }
  int GetEspacement() const { return m_nEspacement; }
  void AddLabel(const std::string& texte);
  int GetCount() const { return int(m_labels.size()); }
  bool IndexValide(int i) const { return i >= 0 && i < GetCount(); }
  CRectTrackerTest& GetLabel(int i) { return m_labels.at(size_t(i)); }
  const CRectTrackerTest& GetLabel(int i) const { return m_labels.at(size_t(i)); }
  const std::vector<int32_t>& GetAnswer() const { return m_reponse; }
  void SetPunctuateLast(bool oui) { m_bPonctuerDernier = oui; }
  bool GetPunctuateLast() const { return m_bPonctuerDernier; }
  // Right-to-left text: rows fill from the right edge, the answer reads from the right.
  void SetDroiteAGauche(bool oui) { m_bDroiteAGauche = oui; }
  bool IsDroiteAGauche() const { return m_bDroiteAGauche; }

  // Measures and places every label in `zone` (its home) and lays out the answer in `reponse`.
  // `taille` is the font's nominal size in points; answers the size the labels were measured at.
  int Layout(const gfx::Rect& zone, const gfx::Rect& reponse, int taille, const Mesure& mesure);
  int GetTaille() const { return m_nTaille; }
  int GetLignes() const { return m_nLignes; }
  const gfx::Rect& GetZone() const { return m_zone; }
  const gfx::Rect& GetZoneReponse() const { return m_zoneReponse; }
  virtual void PlaceAnswer();

  // Dragging: the label under `p` is taken (-1: none). While it moves the answer follows it.
  int BeginDrag(gfx::Point p);
  void MoveDrag(gfx::Point p);
  // The drop; true when the label moved.
  bool EndDrag(gfx::Point p);
  int GetDragged() const { return m_nTire; }
  virtual void OnLabelMoved(int label);

  virtual void ToggleAnswer(int label);
  virtual void AddToAnswer(int label);
  virtual void SetAnswerDigits(const std::string& chiffres);

  void Select(int label);
  bool SelectAt(gfx::Point p);
  int GetSelected() const { return m_nSelection; }
  int GetSelectedPosition(const std::vector<int32_t>& ordre) const;
  int LabelAt(gfx::Point p) const;
  // The label under `p` gets the focus; true when `p` is over a label.
  bool UpdateHover(gfx::Point p);
  int GetHovered() const { return m_nSurvol; }

  virtual bool IsRight(const std::vector<int32_t>& ordre, bool& complet) const;
  float GetScore(const std::vector<int32_t>& ordre) const;
  virtual bool MarkAnswer(const std::vector<int32_t>& ordre);
  virtual bool ShowSolution(const std::vector<int32_t>& ordre);
  bool IsSolutionShown() const { return m_bSolution; }
  void ResetColours();
  void ResetAll();
  // Where in the answer a label sits; -1 when it is not placed.
  int PositionDe(int label) const;

  // Rectangles to repaint since the last call (the page invalidates them).
  std::vector<gfx::Rect> PrendreARepeindre();

 protected:
  void Repeindre(const gfx::Rect& r) { if (!r.IsEmpty()) m_aRepeindre.push_back(r); }
  void Drapeaux();
  bool Complet() const;
  bool TexteJuste(int position, const std::vector<int32_t>& ordre) const;
  // The solution's first step: placed labels marked right, or sent home marked wrong.
  void TrierPlaces(const std::vector<int32_t>& ordre);
  void SerializeBase(archive::Archive& ar);

  std::vector<CRectTrackerTest> m_labels;
  std::vector<int32_t> m_reponse;
  int32_t m_nEspacement = 4;
  int32_t m_nSelection = -1;
  int32_t m_nSurvol = -1;
  gfx::Rect m_zone, m_zoneReponse;
  bool m_bSolution = false;
  bool m_bPonctuerDernier = false;
  bool m_bDroiteAGauche = false;
  bool m_bPlusieursLignes = false;  // the gap variant accepts several rows at once
  int m_nTaille = 0;
  int m_nLignes = 0;
  int m_nTire = -1;
  gfx::Point m_decalage;  // from the cursor to the dragged label's corner
  gfx::Rect m_rectDepart;
  std::vector<gfx::Rect> m_aRepeindre;
};

class CTrackerArray3 : public CTrackerArray {
  VLS_DECLARE_DYNCREATE(CTrackerArray3)
 public:
  CTrackerArray3() { m_bPlusieursLignes = true; }
  void Serialize(archive::Archive& ar) override;

  void SetGapFlags(const std::vector<bool>& flags) { m_drapeaux = flags; }
  const std::vector<bool>& GetGapFlags() const { return m_drapeaux; }
  // The gaps' centres and size; the answer gets one position per gap.
  void SetGaps(const std::vector<gfx::Point>& points, gfx::Size taille);
  const std::vector<gfx::Point>& GetGaps() const { return m_points; }

  void PlaceAnswer() override;
  void OnLabelMoved(int label) override;
  void ToggleAnswer(int label) override;
  bool IsRight(const std::vector<int32_t>& ordre, bool& complet) const override;
  bool MarkAnswer(const std::vector<int32_t>& ordre) override;
  bool ShowSolution(const std::vector<int32_t>& ordre) override;

 private:
  void Centrer(int label, int gap);
  gfx::Rect BoiteTrou(int gap) const;
  bool Drapeau(int gap) const { return gap >= 0 && size_t(gap) < m_drapeaux.size() && m_drapeaux[size_t(gap)]; }

  std::vector<gfx::Point> m_points;
  gfx::Size m_tailleTrou;
  std::vector<bool> m_drapeaux;
};

// The shuffle of an exercise's parts: 2 x n random exchanges (rand() mod n), repeated while every
// part is still at its own place. Answers, for each shuffled place, the part's index in the right
// order; with fewer than two distinct orders possible (one part) the order is kept as it is, so
// the shuffle always ends. `tirage` gives values as rand() does.
std::vector<int32_t> Melanger(int n, const std::function<int()>& tirage);
