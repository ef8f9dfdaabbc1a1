#pragma once
// The exercise list of the current course and the store of the learner's exercise results.
//
// Two result sets of one shape: set 0 holds the course results since the learner began it, set 1
// those of the current day. Each set has 11 type entries (entry t - 1 for type t) once a course is
// loaded and none otherwise. Types 2, 5, 7 and 9 are the enabled types (the exercise screen has
// pages for them); type 10 is read and linked like them but not counted as one; types 2, 7 and 9
// can be answered by voice. The choice of the next exercise, the question links, the counts and
// the overall score work on set 0.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coursedata/context/Contexte.h"
#include "platform/archive/DateTime.h"
#include "platform/archive/Stream.h"
#include "platform/base/IniFile.h"
#include "tracking/events/SuiviExo.h"

namespace Evt {
class Base;
}

// The state of an exercise, stored per part.
enum ExerciseState : uint8_t {
  esNonCommence = 1,  // not started (also stored when the result flag is off)
  esMontre = 2,       // shown, the learner has not acted yet
  esCommence = 3,     // begun: a first move
  esSolution = 5,     // solution shown: finished without success
  esReussi = 6,       // succeeded
};

struct EtatPartie {
  int32_t etat = esNonCommence;
  int32_t meilleur = esNonCommence;
};

struct ResultatExercice {
  float dernierScore = 0;  // not in the results stream
  float meilleurScore = 0;
  bool reco = false;  // the exercise has recognition data
  std::vector<EtatPartie> parties = {EtatPartie{}};
  std::vector<int32_t> questions;  // dialogue questions that list this exercise (set 0)

  int CompterEtat(int etat) const;
  bool ContientQuestion(int q) const;
  bool EstReussi() const { return CompterEtat(esReussi) >= int(parties.size()); }
};

struct ResultatsType {
  int32_t courant = 0;
  std::vector<ResultatExercice> exercices;
  COleDateTimeSpan temps;

  // Mean of the best scores of the type's best exercises (at most its best-score count).
  float GetScore(int type) const;
  void AjouterTemps(const COleDateTimeSpan& s) { temps.m_span += s.m_span; }
};

struct TypeScore {
  int32_t niveaux;
  float poidsScore, poidsNiveau, poidsTemps, poidsTempsRestant;
  int32_t nbMeilleurs;
};
extern const TypeScore TypeScoreTable[11];

class CListeExercice {
 public:
  static constexpr int kNbTypes = 11;
  // Questions 1 to 98 may list exercises; at most 127 characters of a list are read.
  static constexpr int kNbQuestions = 98;
  static constexpr size_t kLongueurListe = 127;
  // An exercise index may not announce more exercises of a type than a place and the tracking
  // events can number (one byte): the ones past it are never offered.
  static constexpr int kNbExercicesMax = 255;
  static constexpr float kPointsType = 900 * 0.0375f;   // 33.75
  static constexpr float kPointsVideo = 900 * 0.08f;    // 72

  CListeExercice();

  void Vider();
  // Loads the list from the course's EXERCICE.INI; false when a file exception occurred.
  bool Charger(const std::string& cheminIni);

  static bool EstActif(int type) { return type == 2 || type == 5 || type == 7 || type == 9; }
  static bool EstReconnaissable(int type) { return type == 2 || type == 7 || type == 9; }

  // The next exercise (type 0 = any), made current and written into the place; its type.
  int ChoisirExercice(int type, CContexteExercice& place);
  int SetCourant(int type, int index, CContexteExercice& place);
  // "<folder>Type<n>.enf"; empty while no course is loaded.
  std::string GetFichierExercice(int type) const;

  int CompterResultats(int valeur, int type, const CContexte* place, bool recoSeulement, int colonne) const;
  void CompterEtatsExercice(int type, int index, int& reussis, int& solutions) const;
  void ChercherExercices(int question, int type, std::vector<uint8_t>& numeros) const;
  void Reinitialiser();
  int CalculerScore() const;

  // The results stream of one set. Writing swallows failures; reading a stream that does not fit
  // the course resets that set (only that one) and its video counters, and answers false.
  void EcrireResultats(archive::Stream& fichier, int set) const;
  bool LireResultats(archive::Stream& fichier, int set);
  // A results stream read without a course, as readable lines; raises base::FileException when
  // the stream is damaged (counts are checked against what the stream holds).
  static std::string DecrireResultats(archive::Stream& fichier);

  void SetQuestionsVideo(int n);
  void SetResultatsVideo(int justes, int repondues);
  void AjouterResultatsVideo(int justes, int repondues);
  void GetResultatsVideo(int& justes, int& repondues, int& questions) const;
  void AjouterTempsVideo(const COleDateTimeSpan& s);

  // Exercise timing, for every exercise event the recorder handles.
  void NoterTempsExercice(const Evt::Base& ev);
  static std::unique_ptr<SuiviExo> CreerSuiviExo(int type) { return ::CreerSuiviExo(type); }

  // Exercises whose block could not be read while this course is open (`numero` 0: the type's
  // whole file): the choice passes over them from now on. Loading or emptying the list forgets them.
  void MarquerIllisible(int type, int numero);
  bool EstIllisible(int type, int numero) const;

  // The result entry of exercise `numero` (1-based) of a type in a set; none when out of range.
  ResultatExercice* GetResult(int set, int type, int numero);
  std::vector<ResultatsType>& GetResultats(int set) { return m_resultats[size_t(set & 1)]; }
  const std::vector<ResultatsType>& GetResultats(int set) const { return m_resultats[size_t(set & 1)]; }
  bool GetAExercices() const { return m_bAExercices; }
  bool GetReco(int type) const { return type >= 1 && type <= kNbTypes && m_bReco[size_t(type - 1)]; }
  const std::string& GetDossier() const { return m_strDossier; }
  int GetDernierType() const { return m_nDernierType; }

  // Whether exercises are answered by voice now (the setting, and a recognition front that takes
  // exercises); the shell installs it, the default answers no.
  void SetReconnaissance(std::function<bool()> f) { m_reconnaissance = std::move(f); }
  // The number of questions of the course video's exercise; the default answers 0.
  void SetCompteurQuestionsVideo(std::function<int()> f) { m_compteurVideo = std::move(f); }

  // The requested exercise type (0-based) that the exercise commands set before they open the
  // exercise screen.
  int m_nTypeDemande = 0;

 private:
  void ChargerListes(const std::string& cheminIni);
  void ChargerQuestions(const std::string& cheminIni);
  void ConstruireSet(std::vector<ResultatsType>& set, const base::IniFile& ini);
  void ReinitialiserSet(int set);
  void ZeroVideo(int set);
  bool Qualifie(int type, int index, const ResultatExercice& e, bool reco) const;
  // A random exercise of the type; with `reco`, one with recognition data where the draws find
  // one. Exercises that cannot be read are passed over while a readable one is left.
  int Tirer(int type, const ResultatsType& rt, bool reco) const;
  int QuestionsVideo() const { return m_compteurVideo ? m_compteurVideo() : 0; }
  const ResultatsType* Type(int set, int type) const;

  std::string m_strDossier;
  std::array<std::vector<ResultatsType>, 2> m_resultats;
  int32_t m_nDernierType = 0;
  TempsExercice m_temps;
  std::array<bool, kNbTypes> m_bReco{};
  bool m_bAExercices = false;
  std::array<int32_t, 2> m_nQuestionsVideo{}, m_nJustesVideo{}, m_nRepondusVideo{};
  std::array<COleDateTimeSpan, 2> m_tempsVideo{};
  std::function<bool()> m_reconnaissance;
  std::function<int()> m_compteurVideo;
  std::set<std::pair<int, int>> m_illisibles;  // (type, number), number 0 for the whole type
};
