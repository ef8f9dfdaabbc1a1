#include "exercises/type7/Type7.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "coursedata/config/Preferences.h"
#include "coursedata/enf/ENFReader.h"
#include "exercises/page/RecoExercice.h"
#include "platform/archive/Archive.h"
#include "platform/ui/Frame.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType7, CTypeBase, 1)

CType7::CType7() { m_bRecoPermise = ThePreferences().GetBool("MAIN", "RecoEnable", false); }

bool CType7::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  m_bDonneesReco = std::atoi(r->LireValeur("RECO", true).c_str()) != 0;
  IRecoExercice* reco = GetRecoExercice();
  m_bReco = m_bDonneesReco && m_bRecoPermise && reco && reco->IsExerciceReconnu();

  const std::string texte = r->LireValeur("TEXT", true);
  const size_t g = texte.find('_');
  if (g == std::string::npos) {
    m_strAvant.clear();
    m_strApres = texte;
  } else {
    m_strAvant = texte.substr(0, g);
    m_strApres = g + 1 < texte.size() ? texte.substr(g + 1) : std::string();
  }

  m_candidats.clear();
  m_strPlusLong.clear();
  // Past the button range a candidate could be neither shown nor chosen.
  for (int n = 1; n <= kMaxCandidats; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    if (v.size() > m_strPlusLong.size()) m_strPlusLong = v;
    m_candidats.push_back({std::move(v), n});
  }
  // Without a right word there is nothing to find (and nothing to shuffle).
  if (m_candidats.empty()) return false;

  m_nChoix = -1;
  m_strReponse = m_candidats.front().texte;
  const int nb = int(m_candidats.size());
  for (int d = 1; d < nb; ++d) std::swap(m_candidats[size_t(d)], m_candidats[size_t(std::rand() % d)]);
  std::swap(m_candidats.front(), m_candidats[size_t(std::rand() % nb)]);
  m_nNiveau = m_bReco ? 1 : 0;
  return true;
}

bool CType7::IsChoixJuste() const {
  return m_nChoix >= 0 && m_nChoix < int(m_candidats.size()) && m_candidats[size_t(m_nChoix)].texte == m_strReponse;
}

std::string CType7::GetTexteTrou() const {
  if (IsFinished()) return m_strReponse;
  if (m_nChoix >= 0 && m_nChoix < int(m_candidats.size())) return m_candidats[size_t(m_nChoix)].texte;
  return std::string(m_strPlusLong.size(), '_');
}

void CType7::EnregistrerChoix() {
  Evt::Exo7 exo;
  exo.choix.Set(char(m_nChoix));
  EnregistrerEvenementSuivi(exo);
}

void CType7::FinExercice() {
  Evt::FinExo7 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
}

void CType7::ChooseCandidate(int i) {
  if (IsFinished() || i < 0 || i >= int(m_candidats.size())) return;
  if (GetState() == esMontre) SetState(esCommence);
  if (i == m_nChoix) return;
  m_nChoix = i;
  EnregistrerChoix();
  OnSolution();
}

void CType7::ShowSolution() {
  StopListening();
  UnloadRecognition();
  const bool juste = IsChoixJuste();
  m_fScoreBrut = juste ? 1.0f : 0.0f;
  SetState(juste ? esReussi : esSolution);
  if (!m_bReco) DesactiverBoutons();
  FinExercice();
}

void CType7::CheckAnswer() {
  EnregistrerChoix();
  if (!IsChoixJuste()) return;
  StopListening();
  UnloadRecognition();
  if (!m_bReco) DesactiverBoutons();
  m_fScoreBrut = 1;
  SetState(esReussi);
  FinExercice();
}

void CType7::OnReco(int code) {
  if (IsFinished()) return;
  m_bRejet = true;
  if (code != 0) return;
  if (GetState() == esMontre) SetState(esCommence);
  IRecoExercice* reco = GetRecoExercice();
  if (!reco) return;
  const int niveau = std::clamp(ThePreferences().GetInt("MAIN", "AcceptLevel", 1), 1, 7);
  const int index = std::max(niveau, ThePreferences().GetInt("PRO", "AcceptLevelMini", 0));
  // The engine's answer names a candidate by its number; anything else is refused.
  const std::string texte = reco->GetTexteReconnu(index);
  char* fin = nullptr;
  const long valeur = std::strtol(texte.c_str(), &fin, 10);
  if (texte.empty() || fin == texte.c_str() || valeur < 1 || valeur > long(m_candidats.size())) return;
  for (size_t i = 0; i < m_candidats.size(); ++i)
    if (m_candidats[i].numero == valeur) {
      m_bRejet = false;
      ChooseCandidate(int(i));
      return;
    }
}

bool CType7::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const int i = int(id) - kBoutonCandidat;
  if (i >= 0 && i < int(m_candidats.size()) && !m_bReco) {
    if (cmdUi) {
      cmdUi->Enable(!IsFinished());
      return true;
    }
    ChooseCandidate(i);
    return true;
  }
  return CTypeBase::OnCmdMsg(id, cmdUi);
}

bool CType7::Activer() {
  Evt::DebutExo7 debut;
  RemplirDebut(debut);
  debut.reco.Set(m_bReco ? 1 : 0);
  for (const Candidat& c : m_candidats) debut.candidats.Ajouter(static_cast<unsigned char>(c.numero));
  EnregistrerEvenementSuivi(debut);
  return CTypeBase::Activer();
}

bool CType7::Desactiver() {
  UnloadRecognition();
  FinExercice();
  return CTypeBase::Desactiver();
}

bool CType7::Demarrer() {
  ListenForAnswer(nullptr, 0);
  return CTypeBase::Demarrer();
}

bool CType7::Arreter() {
  StopListening();
  return CTypeBase::Arreter();
}

std::unique_ptr<SuiviExo> CType7::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo7>();
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return s;
  s->texte = r->LireValeur("TEXT", true);
  for (int n = 1; n <= kMaxCandidats; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    s->parties.push_back(std::move(v));
  }
  return s;
}

void CType7::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_strAvant << m_strApres << m_strReponse << m_nChoix << m_strPlusLong << int32_t(m_candidats.size());
    for (const Candidat& c : m_candidats) ar << c.texte << c.numero;
    ar << int32_t(m_bRecoPermise ? 1 : 0);
    return;
  }
  int32_t nb = 0;
  ar >> m_strAvant >> m_strApres >> m_strReponse >> m_nChoix >> m_strPlusLong >> nb;
  m_candidats.clear();
  for (int32_t i = 0; i < nb; ++i) {
    Candidat c;
    ar >> c.texte >> c.numero;
    // A damaged history beyond the button range keeps only what can be shown.
    if (i < kMaxCandidats) m_candidats.push_back(std::move(c));
  }
  if (m_nChoix < -1 || m_nChoix >= int32_t(m_candidats.size())) m_nChoix = -1;
  int32_t permise = 0;
  ar >> permise;
  m_bRecoPermise = permise != 0;
  const bool maintenant = ThePreferences().GetBool("MAIN", "RecoEnable", false);
  if (m_bRecoPermise != maintenant) {
    m_nReload = 1;
    if (maintenant && !m_bDonneesReco) {
      const int reco = CENFReader::LireEntier(m_strFichier, m_nNumero, "Type7", "RECO");
      if (reco == 0) m_nReload = 2;
    }
  }
}
