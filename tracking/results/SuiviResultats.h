#pragma once
// The result keepers: they turn the tracking events of the screens into per-item results. The
// dialogue keeper follows the questions of the spoken dialogue and of the multiple-choice
// (comprehension) dialogue, the pronunciation keeper the words and sentences practised, the video
// keeper the timing and questions of the video exercise. Each keeps two result sets per kind: the
// course sets (since the learner began the course) and the today sets.
//
// Scores weigh each kind by a fraction of 900 points and use the course sets only. A course
// without questions, sentences or glossary words scores 0 for the kinds that count them.
#include <cstdint>
#include <optional>

#include "platform/archive/DateTime.h"
#include "platform/archive/Stream.h"
#include "tracking/events/Evenements.h"
#include "tracking/file/Statistiques.h"

class CVueVideoEx;

// What the keepers need of the rest of the program: the recorder's item records, the exercise
// list's video time and the counts of the current course. The shell installs it; without it the
// keepers record nothing outside themselves and every count is 0.
class IPartenairesSuivi {
 public:
  virtual ~IPartenairesSuivi() = default;
  virtual void AjouterQuestion(int question) = 0;
  virtual void AjouterLocution(int index) = 0;
  virtual void AjouterMotGlossaire(int mot) = 0;
  virtual void AjouterQuestionVideo(int question, CVueVideoEx* page) = 0;
  virtual void AjouterTempsVideo(const COleDateTimeSpan& duree) = 0;
  // The course's question count and sentence (locution) count, and the glossary's word count.
  virtual int GetNbQuestions() = 0;
  virtual int GetNbLocutions() = 0;
  virtual int GetNbMotsGlossaire() = 0;
};

void SetPartenairesSuivi(IPartenairesSuivi* p);  // the caller keeps ownership; null removes it
IPartenairesSuivi* GetPartenairesSuivi();

namespace Poids {
inline const float kComprehension = 900 * 0.16f;  // 144
inline const float kDialogue = 900 * 0.15f;       // 135
inline const float kMots = 900 * 0.16f;           // 144
inline const float kPhrases = 900 * 0.15f;        // 135
}  // namespace Poids

class CSuiviDialogue {
 public:
  enum Mode { aucun = 0, comprehension = 1, dialogue = 2 };
  CSuiviDialogue() = default;
  virtual ~CSuiviDialogue() = default;

  void TraiterEvenement(Evt::Base& ev);
  // Stream `Dialogue` from the course sets (`aujourdhui` false) or the today sets.
  void Ecrire(archive::Stream& fichier, bool aujourdhui) const;
  // Replaces those sets; raises base::FileException (the sets then empty) on a damaged stream.
  void Lire(archive::Stream& fichier, bool aujourdhui);
  // Kind 1 comprehension, 2 dialogue: answered right (kind 1) or scored (kind 2), met, questions.
  void GetStatistiques(int genre, int& bas, int& milieu, int& total) const;
  int32_t GetScore(int genre) const;
  void Vider();

  int GetQuestion() const { return m_nQuestion; }
  int GetMode() const { return m_nMode; }
  const Suivi::SetsDialogue& GetCours() const { return m_cours; }
  const Suivi::SetsDialogue& GetJour() const { return m_jour; }

 private:
  int32_t m_nQuestion = -1;
  int32_t m_nMode = aucun;
  Suivi::SetsDialogue m_cours;
  Suivi::SetsDialogue m_jour;
  std::optional<int64_t> m_debut;  // monotonic ms
  int32_t m_nPosition = 0;
};

class CSuiviPrononciation {
 public:
  enum Mode { aucun = 0, mots = 1, phrases = 2 };
  CSuiviPrononciation() = default;
  virtual ~CSuiviPrononciation() = default;

  void TraiterEvenement(Evt::Base& ev);
  void Ecrire(archive::Stream& fichier, bool aujourdhui) const;
  void Lire(archive::Stream& fichier, bool aujourdhui);
  // Kind 1 words, 2 sentences: scored above 0, practised, items of the course.
  void GetStatistiques(int genre, int& bas, int& milieu, int& total) const;
  int32_t GetScore(int genre) const;
  void Vider();

  int GetMode() const { return m_nMode; }
  const Suivi::SetsPrononciation& GetCours() const { return m_cours; }
  const Suivi::SetsPrononciation& GetJour() const { return m_jour; }

 private:
  int32_t m_nMode = aucun;
  Suivi::SetsPrononciation m_cours;
  Suivi::SetsPrononciation m_jour;
  std::optional<int64_t> m_debut;  // monotonic ms
};

struct SuiviVideo {
  void TraiterEvenement(Evt::Base& ev);

  int32_t m_bDansExercice = 0;
  std::optional<int64_t> m_debut;  // monotonic ms
};
