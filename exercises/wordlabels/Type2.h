#pragma once
// CType2: the sentence-ordering page. The parts of a sentence wait shuffled as word labels in the
// label area (1343); the learner drags them, in order, into the answer row (1341), double-clicks
// them to append them, or, when the exercise is answered by voice, says them and the engine
// returns the parts' numbers. A complete arrangement is judged at once: right ends the exercise,
// wrong is marked in colours and counts as an attempt. Register it with
// CExercice::SetClassePage(2, VLS_RUNTIME_CLASS(CType2)).
#include <string>
#include <vector>

#include "exercises/wordlabels/PageEtiquettes.h"

class CType2 : public CPageEtiquettes {
  VLS_DECLARE_DYNCREATE(CType2)
 public:
  static constexpr int kZoneEtiquettes = 1343, kZoneReponse = 1341;

  CType2();

  int GetType() const override { return 2; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override { return 250u * uint32_t(m_parties.size()); }
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void OnReco(int code) override;
  void Serialize(archive::Archive& ar) override;
  CContexte* GetContexte() override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;

  CTrackerArray& Etiquettes() override { return m_etiquettes; }
  const std::vector<std::string>& GetParties() const { return m_parties; }
  const gfx::Rect& GetZoneEtiquettes() const { return m_zoneEtiquettes; }
  const gfx::Rect& GetZoneReponse() const { return m_zoneReponse; }
  bool GetRecoReglage() const { return m_bRecoReglage; }

 protected:
  bool Deplacable() const override { return !IsVocal() && CPageEtiquettes::Deplacable(); }
  void DessinerCadres(CDibDC& dc, const gfx::Rect& zone) override;

 private:
  void EnregistrerFin() override;
  void EnregistrerReponse() override;

  bool m_bRecoReglage = false;
  CTrackerArray m_etiquettes;
  std::vector<std::string> m_parties;  // in label order
  gfx::Rect m_zoneEtiquettes, m_zoneReponse;
};
