/*
 * Joins the exercise pages and the level meter to one recognition front, which both classes hold
 * by reference and which must outlive them. Most calls pass straight through, either to the front
 * or to its panel. The exceptions adapt types, turn a result into an error code, or track the page
 * attached to the panel, which DetacherPave needs to undo AttacherPave.
 */
#include "shell/app/RecoProgramme.h"

#include <string>

#include "coursedata/lang/ResourceStrings.h"
#include "exercises/page/TypeBase.h"
#include "screens/draw/MessageTest.h"
#include "screens/vue/BufferView.h"
#include "speech/reco/RecoAl.h"

bool CRecoPourExercices::IsExerciceReconnu() { return m_reco.IsExerciceReconnu(); }

void CRecoPourExercices::AttacherPave(CBufferView* ecran, const gfx::Rect& rect, int mode, CTypeBase* page) {
  m_pPage = page;
  try {
    // The callback captures the bare page pointer, so the page must still exist whenever a code is
    // delivered. Without a page an empty function is passed, and without a screen a null buffer.
    m_reco.AttacherPave(ecran, ecran ? ecran->GetBuffer() : nullptr, rect, mode, page,
                        page ? std::function<void(int)>([page](int code) { page->OnReco(code); })
                             : std::function<void(int)>());
  } catch (const std::exception& e) {
    // A missing or damaged panel skin: the page goes on without its panel.
    m_pPage = nullptr;
    // The page was already cleared, so a later DetacherPave skips OublierVue for it.
    MessageException(e);
  }
}

void CRecoPourExercices::DetacherPave() {
  // The front forgets the page before the pointer is dropped; the panel is detached even when no
  // page was recorded.
  if (m_pPage) m_reco.OublierVue(m_pPage);
  m_pPage = nullptr;
  m_reco.GetPave().Detacher();
}

void CRecoPourExercices::AfficherPave(const gfx::Rect& zone) { m_reco.GetPave().Afficher(&zone); }

void CRecoPourExercices::SetEtatPave(int etat) { m_reco.GetPave().SetEtat(etat); }

bool CRecoPourExercices::ChargerExercice(const std::string& cle, const std::string& fichier) {
  return m_reco.ChargerExercice(cle, fichier);
}

void CRecoPourExercices::DechargerExercice() { m_reco.DechargerExercice(); }

bool CRecoPourExercices::EcouterExercice(int item) { return m_reco.EcouterExercice(item); }

bool CRecoPourExercices::EcouterExerciceListe(const std::vector<uint16_t>& liste, int item) {
  // The engine takes the candidates' numbers as text.
  std::vector<std::string> textes;
  textes.reserve(liste.size());
  // Order and duplicates are kept: 3, 12 becomes "3", "12".
  for (uint16_t n : liste) textes.push_back(std::to_string(n));
  return m_reco.EcouterExerciceListe(textes, item);
}

void CRecoPourExercices::ArreterExercice() { m_reco.ArreterExercice(); }

void CRecoPourExercices::Attendre(ui::Window* fenetre) { m_reco.Attendre(fenetre); }

std::string CRecoPourExercices::GetTexteReconnu(int index) { return m_reco.GetTexteReconnu(index); }

void CRecoPourExercices::AfficherRejet() { m_reco.GetPave().AfficherRejet(); }

bool CRecoPourExercices::ChercherMicro() { return m_reco.ChercherMicro(); }

void CRecoPourExercices::AfficherSansMicro() {
  m_reco.GetPave().AfficherMessage(ChargerChaine(CRecoAl::kTexteClics), false);
}

void CRecoPourExercices::GarderMessage() { m_reco.GetPave().AnnulerRetour(); }

bool MesureFront::DemarrerMesure() { return m_reco.DemarrerMesure(); }
void MesureFront::ArreterMesure() { m_reco.ArreterMesure(); }
int MesureFront::GetNiveauBruit(int trames) { return m_reco.GetNiveauBruit(trames); }
// Turns the front's true into 0; on false the caller gets the front's error code as an int.
int MesureFront::SetNiveauBruit(int niveau) { return m_reco.SetNiveauBruit(niveau) ? 0 : int(m_reco.GetErreur()); }
int MesureFront::GetErreur() { return int(m_reco.GetErreur()); }
