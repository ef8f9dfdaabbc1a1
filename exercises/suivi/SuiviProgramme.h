#pragma once
// The program's tracking in one object for the application: the three result keepers, the
// exercise list as the recorder sees it (with the pages' summaries and the video questions' texts
// as the exercise pages and the video exercise give them), the recorder, and the saved dialogue session as the
// statistics screen sees it. Made once at start-up (the recorder installs itself as the screens'
// event recorder), destroyed at exit (the recorder commits and lets the file go).
#include <functional>
#include <string>

#include "content/data/Glossaire.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/suivi/ListeExercicesSuivi.h"
#include "tracking/recorder/SuiviEleve.h"
#include "tracking/stats/DialogueStatistiques.h"

class CourseIndex;

// The saved session of the current course in the learner's dialogue-recordings folder; only ever
// touched inside the folder that holds the learner's one.
class CSessionDialogueSuivi : public ISessionDialogue {
 public:
  // `identifiant`: the current course's identifier (empty while none).
  CSessionDialogueSuivi(const CSuiviEleve& suivi, std::function<std::string()> identifiant)
      : m_suivi(suivi), m_identifiant(std::move(identifiant)) {}
  bool Existe() override;
  void Supprimer() override;

 private:
  const CSuiviEleve& m_suivi;
  std::function<std::string()> m_identifiant;
};

struct CSuiviProgramme {
  // `cours` and `glossaire` answer the open course's file and glossary (null while none).
  CSuiviProgramme(CListeExercice& liste, std::function<CourseIndex*()> cours, std::function<const CGlossaire*()> glossaire);
  ~CSuiviProgramme();

  CSuiviDialogue dialogue;
  CSuiviPrononciation prononciation;
  SuiviVideo video;
  CListeExercicesSuivi exercices;
  CSuiviEleve suivi;
  CSessionDialogueSuivi session;
};
