#pragma once
// What the home screen, the course title and the credits ask of the application: the current
// course and the course list, which commands can serve, the intro sound, the credits and the
// introduction text. The shell's application object implements it beside `AppBase`; the screens
// reach it through `GetAppAccueil()`, null while the application is not of this kind (tests
// install a fake, tools have none): the screens then leave their buttons as the skin has them.
//
// The application must offer:
//   GetCoursCourant / SetCoursCourant  the current course summary (borrowed from the course list)
//   ConstruireListeCours               rebuilds the course list and chooses the current course
//   CompterCours                       the valid courses of the list (Selectionner of "" and 0)
//   HasFichierAide                     a help file was found at start-up
//   IsTutorielDisponible               the tutorial program of the learner's language can start
//   HasExercices                       the exercise list exists and lists at least one exercise
//   ArreterSon                         stops the feedback or intro sound of the exercise index
//   GetCredits                         the credits made at start-up from every course, or null
//   GetTexteIntro                      the course medium's introduction text
#include <string>

class CResumeCours;
class CreditsRoll;

class AppAccueil {
 public:
  virtual ~AppAccueil() = default;

  virtual CResumeCours* GetCoursCourant() = 0;
  virtual void SetCoursCourant(CResumeCours* cours) = 0;
  virtual bool ConstruireListeCours() = 0;
  virtual int CompterCours() = 0;
  virtual bool HasFichierAide() = 0;
  virtual bool IsTutorielDisponible() = 0;
  virtual bool HasExercices() = 0;
  virtual void ArreterSon() = 0;
  virtual CreditsRoll* GetCredits() = 0;
  virtual std::string GetTexteIntro() = 0;
};

// The application object when it implements AppAccueil, else null.
AppAccueil* GetAppAccueil();

// The skin file of screen `nom` in the current display set (the installed configuration's, else
// the display's).
std::string FichierEcranCourant(const std::string& nom);
