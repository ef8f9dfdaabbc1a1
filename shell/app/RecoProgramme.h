#pragma once
// The recognition front as the exercise pages and the noise estimator see it. Both libraries are
// kept free of the front; the program joins them here.
#include "exercises/page/RecoExercice.h"
#include "shell/options/MesureNiveau.h"
#include "speech/tone/MesureBruit.h"

class CRecoAl;

class CRecoPourExercices final : public IRecoExercice {
 public:
  explicit CRecoPourExercices(CRecoAl& reco) : m_reco(reco) {}
  bool IsExerciceReconnu() override;
  void AttacherPave(CBufferView* ecran, const gfx::Rect& rect, int mode, CTypeBase* page) override;
  void DetacherPave() override;
  void AfficherPave(const gfx::Rect& zone) override;
  void SetEtatPave(int etat) override;
  bool ChargerExercice(const std::string& cle, const std::string& fichier) override;
  void DechargerExercice() override;
  bool EcouterExercice(int item) override;
  bool EcouterExerciceListe(const std::vector<uint16_t>& liste, int item) override;
  void ArreterExercice() override;
  void Attendre(ui::Window* fenetre) override;
  std::string GetTexteReconnu(int index) override;
  void AfficherRejet() override;
  bool ChercherMicro() override;
  void AfficherSansMicro() override;
  void GarderMessage() override;

 private:
  CRecoAl& m_reco;
  CTypeBase* m_pPage = nullptr;
};

// The level meter of the open course's engine, through the front: for the noise estimator and for
// the options page's bar.
class MesureFront final : public IMesureBruit, public IMesureNiveau {
 public:
  explicit MesureFront(CRecoAl& reco) : m_reco(reco) {}
  bool DemarrerMesure() override;
  void ArreterMesure() override;
  int GetNiveauBruit(int trames) override;
  int SetNiveauBruit(int niveau) override;
  int GetErreur() override;

 private:
  CRecoAl& m_reco;
};
