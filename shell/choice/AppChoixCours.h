#pragma once
// What the course-choice screen asks of the application beside `AppAccueil`: the course list,
// opening a course in two halves, the course's tracking and the title control. The load half
// only reads files, so it runs on the waiting dialog's worker; the switch half (the current
// course's objects, fonts, glossary, messages) and the tracking run on the user-interface thread.
// The shell's application object implements it; tests install a fake; null elsewhere.
#include <memory>

class CCoursLst;
class CResumeCours;
class CourseIndex;

class AppChoixCours {
 public:
  virtual ~AppChoixCours() = default;

  virtual CCoursLst& GetListeCours() = 0;
  // Any thread, no window call: the course file of `cours` read (with the retries of a file being
  // written), or null when it is missing or cannot be read.
  virtual std::unique_ptr<CourseIndex> ChargerFichierCours(const CResumeCours& cours) = 0;
  // User-interface thread: `resume`, whose file `cours` is, becomes the current course. False when
  // it is refused (null: its file cannot be read; or the course's objects refuse it): its message
  // has been shown and the course that was current before stays current and open.
  virtual bool OuvrirCoursChoisi(CResumeCours& resume, std::unique_ptr<CourseIndex> cours) = 0;
  virtual void OuvrirSuiviCours() = 0;
  // The main window's title control shows the current course's language.
  virtual void AfficherTitreCours() = 0;
};

// The application object when it implements AppChoixCours, else null.
AppChoixCours* GetAppChoixCours();
