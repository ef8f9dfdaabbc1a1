/*
 * Joins the recorder to the rest of the application. The constructor gives it the exercise list,
 * and reaches the open course and the glossary through functions called again at each request, so
 * a course opened later is seen without rebuilding anything. It then registers the saved session
 * for the screens, and the destructor withdraws it. The session object asks for its folder at each
 * call and keeps no path of its own.
 */
#include "exercises/suivi/SuiviProgramme.h"

#include "content/data/SessionDialogue.h"
#include "coursedata/course/CourseIndex.h"
#include "exercises/page/TypeBase.h"
#include "exercises/videoex/VueVideoEx.h"

namespace {

// The folder that holds the learner's dialogue folder: the root a session may be deleted in.
std::string Parent(std::string dossier) {
  while (!dossier.empty() && (dossier.back() == '\\' || dossier.back() == '/')) dossier.pop_back();
  // The separator stays in the result: "D:\eleve\dlg\" loses its last bar, then gives "D:\eleve\".
  // A name without any separator gives an empty root.
  const size_t barre = dossier.find_last_of("\\/");
  return barre == std::string::npos ? std::string() : dossier.substr(0, barre + 1);
}

}  // namespace

bool CSessionDialogueSuivi::Existe() {
  const std::string dossier = m_suivi.GetDossierDialogue();
  const std::string id = m_identifiant ? m_identifiant() : std::string();
  if (dossier.empty() || id.empty()) return false;
  SessionDialogue s(dossier, Parent(dossier));
  return s.LireSessionDialogue(id, true, nullptr, nullptr);
}

void CSessionDialogueSuivi::Supprimer() {
  const std::string dossier = m_suivi.GetDossierDialogue();
  if (dossier.empty()) return;
  SessionDialogue s(dossier, Parent(dossier));
  s.SupprimerSessionDialogue();
}

CSuiviProgramme::CSuiviProgramme(CListeExercice& liste, std::function<CourseIndex*()> cours,
                                 std::function<const CGlossaire*()> glossaire)
    : exercices(liste),
      suivi(dialogue, prononciation, video, exercices,
            SourcesCours{[cours] { return cours ? static_cast<const CourseIndex*>(cours()) : nullptr; },
                         [glossaire] {
                           // Null is possible twice here, for the function itself and for the
                           // glossary it answers; both count as zero words.
                           const CGlossaire* g = glossaire ? glossaire() : nullptr;
                           return g ? g->GetNbMots() : 0;
                         },
                         [glossaire](int mot) {
                           const CGlossaire* g = glossaire ? glossaire() : nullptr;
                           return g ? g->GetTexteMot(mot) : std::string();
                         }}),
      session(suivi, [cours] {
        CourseIndex* c = cours ? cours() : nullptr;
        return c ? c->GetIdentifiant() : std::string();
      }) {
  SetSessionDialogue(&session);
  // The recorder stores each exercise's summary and each video question's texts as the pages say.
  exercices.SetResume(MakeSuiviExoDePage);
  exercices.SetQuestionVideo(CVueVideoEx::QuestionPourSuivi);
}

CSuiviProgramme::~CSuiviProgramme() {
  // Another session object may have been registered since; only our own is withdrawn, because it
  // is about to be destroyed.
  if (GetSessionDialogue() == &session) SetSessionDialogue(nullptr);
}
