#pragma once
// CType3: the gap-fill page. A text with gaps (1352; a word beginning with '_' is a gap) and,
// below it in the label zone (1354), the missing words as shuffled labels; the learner drags
// each label into a gap or double-clicks it to send it to the first free gap. A complete text is
// judged at once. Gap k belongs to part k + 1; a gap is right when its label has its part's text,
// so equal words are interchangeable. An exercise with more gaps than parts is refused at load.
// Register it with CExercice::SetClassePage(3, VLS_RUNTIME_CLASS(CType3)).
#include <string>
#include <vector>

#include "exercises/wordlabels/PageEtiquettes.h"

class CType3 : public CPageEtiquettes {
  VLS_DECLARE_DYNCREATE(CType3)
 public:
  static constexpr int kTexte = 1352, kZoneEtiquettes = 1354;

  int GetType() const override { return 3; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override { return 500u * uint32_t(m_mots.size()); }
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void Serialize(archive::Archive& ar) override;
  CContexte* GetContexte() override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Desactiver() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;

  CTrackerArray& Etiquettes() override { return m_etiquettes; }
  CTrackerArray3& GetEtiquettes3() { return m_etiquettes; }
  const std::string& GetTexte() const { return m_strTexte; }
  const std::vector<std::string>& GetMots() const { return m_mots; }
  const std::vector<gfx::Rect>& GetRectsTrous() const { return m_trous; }
  const gfx::Rect& GetZoneEtiquettes() const { return m_zoneEtiquettes; }

  // The gaps of a text: its words that begin with '_'.
  static int CompterTrous(const std::string& texte);
  // The text as the page shows it: each gap word reduced to its '_'.
  static std::string TexteAffiche(const std::string& texte);

 protected:
  void DessinerCadres(CDibDC& dc, const gfx::Rect& zone) override;

 private:
  void EnregistrerFin() override;
  void EnregistrerReponse() override;

  CTrackerArray3 m_etiquettes;
  std::string m_strTexte;
  std::vector<gfx::Rect> m_trous;
  gfx::Rect m_zoneEtiquettes, m_rectTexte;
  std::vector<std::string> m_mots;  // shuffled, in label order
  std::vector<bool> m_majuscules;   // per part, in file order
};
