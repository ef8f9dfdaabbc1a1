#pragma once
// The program's one tracking recorder. It identifies the learner, keeps the learner's tracking file
// "course.fup" open from start-up to exit, loads the results of a course when it opens and writes
// them back, hands every event of the screens to the keeper of its kind, appends it to the day's
// event log (level 2) and stores the texts of the items met, once per course.
//
// The file is transacted: nothing reaches the disk before a commit, and a commit replaces the whole
// file at once. So that a crash or a power cut loses at most a few minutes, the recorder writes the
// totals and commits at the end of every activity (dialogue, pronunciation, exercise, video
// exercise), at the latest `kDelaiValidationMs` after the last commit when an event comes or the
// shell's timer calls `Echeance`, before a tutorial (`Valider`), at the end of a course and at exit.
// SIGTERM (and a terminal's SIGINT and SIGHUP) sets a flag (`ArretDemande`) that the shell's loop
// reads to quit normally.
//
// No operation lets an exception out: a failure of the file runs the recorder's failure path
// (error code 5, message 4800, tracking off) and the records committed before stay on disk.
//
// What cannot be read is never shortened or rewritten: a damaged total stays as it is and out of
// the results, a record stream holding bytes that make no record gets nothing appended, and the
// file is named once (4805). A learner folder that refuses writes is worked on in memory, which
// shows what the file holds, and said once (4806).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/archive/DateTime.h"
#include "platform/archive/Stream.h"
#include "tracking/events/Enregistreur.h"
#include "tracking/events/SuiviExo.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/results/SuiviResultats.h"

class CourseIndex;

// What the recorder and the statistics screen need of the exercise list, which sits above the
// tracking: the shell hands the adapter over the real list (exercises/suivi), tests a fake.
class IListeExercicesSuivi {
 public:
  virtual ~IListeExercicesSuivi() = default;
  // Results stream of set 0 (course) or 1 (day).
  virtual void EcrireResultats(archive::Stream& flux, int set) = 0;
  // False when the stream cannot be read (the set is then left empty).
  virtual bool LireResultats(archive::Stream& flux, int set) = 0;
  virtual void NoterTempsExercice(const Evt::Base& ev) = 0;
  virtual void AjouterTempsVideo(const COleDateTimeSpan& duree) = 0;
  virtual int CalculerScore() = 0;
  // Course results and video counters emptied (the statistics screen's reset).
  virtual void Reinitialiser() = 0;
  // Parts of set 0 of a type in a state (0: every part), over every exercise of the type.
  virtual int CompterResultats(int etat, int type) = 0;
  // The summary record of the exercise page that starts; none stores nothing.
  virtual std::unique_ptr<SuiviExo> MakeSuiviExo(CTypeBase* page) = 0;
  // The record of a question of the video-exercise page; false when the page cannot say.
  virtual bool GetQuestionVideo(CVueVideoEx* page, int question, Suivi::QuestionVideo& q) = 0;
};

// The open course, for the counts and texts: its course file, and the glossary (above the
// tracking, so reached through functions). Empty members answer 0 and empty texts.
struct SourcesCours {
  std::function<const CourseIndex*()> cours;
  std::function<int()> nbMotsGlossaire;
  std::function<std::string(int)> texteMotGlossaire;
};

class CSuiviEleve;
// The recorder of the process (the one last made and not yet destroyed), for the screens that the
// main window makes by their runtime class.
CSuiviEleve* GetSuiviEleve();

class CSuiviEleve : public IEnregistreurSuivi, public IPartenairesSuivi {
 public:
  // Texts and error codes shown.
  static constexpr int kErreurSuivi = 5;
  static constexpr int kErreurPartage = 6;
  static constexpr unsigned kTexteSuiviArrete = 4800;
  // Part of the learner's file cannot be read (said once a run for each file, with its path).
  static constexpr unsigned kTexteFichierAbime = 4805;
  // The learner's folder refuses writes: the work of this run is not kept (said once a run, with
  // the folder).
  static constexpr unsigned kTexteDossierLectureSeule = 4806;
  static constexpr int64_t kDelaiValidationMs = 3 * 60 * 1000;

  // The recorder installs itself as the screens' event recorder and the keepers' partners, and
  // removes itself when destroyed.
  CSuiviEleve(CSuiviDialogue& dialogue, CSuiviPrononciation& prononciation, SuiviVideo& video,
              IListeExercicesSuivi& exercices, SourcesCours cours = {});
  ~CSuiviEleve() override;
  CSuiviEleve(const CSuiviEleve&) = delete;
  CSuiviEleve& operator=(const CSuiviEleve&) = delete;

  // Level 0..2, the learner-list folder, whether to ask the learner at level 0. True when a
  // tracking file is open.
  bool Ouvrir(int niveau, const std::string& dossier, bool identifier);
  // `nom`: the course folder's name; `titre`: the course title.
  void OuvrirCours(const std::string& nom, const std::string& titre);
  void FermerCours();
  void EnregistrerEvenement(Evt::Base& evenement) override;
  int32_t GetScoreTotal() const;
  // The statistics screen's reset: the dialogue and pronunciation results are emptied, and the
  // emptied totals (the exercise list's too, reset by the caller before) are written and
  // committed at once.
  void ReinitialiserResultats();
  const std::string& GetDossierDialogue() const { return m_strDossierDialogue; }

  // Writes the totals of the open course and commits now; false (after the failure path) when
  // the file cannot be written. Before a tutorial, on quit, or whenever the shell wants.
  bool Valider();
  // The shell's periodic timer: commits when changes wait since `kDelaiValidationMs`.
  void Echeance();

  // SIGTERM, SIGINT, SIGHUP: installs a handler that only sets a flag and writes one byte to a
  // pipe whose read end `DescripteurArret` gives (for a loop that polls); `ArretDemande` reads the
  // flag.
  static void InstallerSignalArret();
  static void SignalerArret() noexcept;  // async-signal-safe
  static bool ArretDemande() noexcept;
  static int DescripteurArret() noexcept;
  static void OublierArret() noexcept;  // tests

  // --- state
  int GetNiveau() const { return m_nNiveau; }
  const std::string& GetNomEleve() const { return m_strNomEleve; }
  const std::string& GetDossierSuivi() const { return m_strDossierSuivi; }
  const std::string& GetTitre() const { return m_strTitre; }
  int GetVersion() const { return m_nVersion; }
  bool IsOuvert() const { return m_racine.IsOpen(); }
  bool IsCoursOuvert() const { return m_cours.IsOpen(); }
  bool AModifications() const { return m_bModifie; }
  // The file is a copy in memory: its folder refuses writes.
  bool IsLectureSeule() const { return m_bLectureSeule; }

  // Tests and the shell: where the learner is asked (default: the learner-name dialog, on the
  // main window); answers false on cancel, else the name and the learner's folder.
  using Identification = std::function<bool(const std::string& dossierListe, std::string& nom, std::string& code,
                                            std::string& dossierEleve)>;
  void SetIdentification(Identification f) { m_identifier = std::move(f); }
  // The folder that stands for the program folder that tracking paths are relative to (the default
  // learner folder, the dialogue folders, a relative learner-list folder): the program folder is
  // read-only, so it is the user's data folder unless set.
  void SetDossierBase(const std::string& dossier);
  const std::string& GetDossierBase() const { return m_strDossierBase; }

  // --- the keepers' partners
  void AjouterQuestion(int question) override;
  void AjouterLocution(int index) override;
  void AjouterMotGlossaire(int mot) override;
  void AjouterQuestionVideo(int question, CVueVideoEx* page) override;
  void AjouterTempsVideo(const COleDateTimeSpan& duree) override;
  int GetNbQuestions() override;
  int GetNbLocutions() override;
  int GetNbMotsGlossaire() override;

  void EnregistrerExercice(int numero, int type, CTypeBase* page);

  // For the statistics screen.
  const CSuiviDialogue& GetSuiviDialogue() const { return m_dialogue; }
  const CSuiviPrononciation& GetSuiviPrononciation() const { return m_prononciation; }
  IListeExercicesSuivi& GetExercices() { return m_exercices; }

 private:
  enum { fluxLocutions, fluxGlossaire, fluxQuestions, fluxVideo, nbFluxElements };
  enum { totalExercices, totalDialogue, totalPrononciation, nbTotaux };
  void Fermer(bool lacherRacine);
  void Reinitialiser(const std::string& titre);
  void EcrireJournal(const Evt::Base& ev);
  void LireSuivi();
  // The totals of set 0 (the course storage) or 1 (the day storage) into the keepers.
  void LireTotaux(const CStorage& stockage, int set);
  // A record stream that holds bytes it cannot read: closed, so nothing is appended to it.
  void GarderIllisible(CStream& flux);
  void SignalerDommage();
  void AbandonnerSuivi();
  void EcrireTotaux();
  void Committer();
  void LibererFluxCours();
  void AjouterElement(int flux, int numero, const std::function<void(CStream&)>& ecrire);
  enum class Ouverture { ouvert, echec, partage };
  Ouverture OuvrirFichier();
  std::string DossierRelatif(const std::string& dossier) const;

  CSuiviDialogue& m_dialogue;
  CSuiviPrononciation& m_prononciation;
  SuiviVideo& m_video;
  IListeExercicesSuivi& m_exercices;
  SourcesCours m_sources;

  int32_t m_nNiveau = 0;
  std::string m_strTitre;
  std::string m_strDossierDialogue;
  std::string m_strDossierSuivi;
  std::string m_strNomEleve;
  std::string m_strCodeEleve;
  int32_t m_nVersion = 0;
  std::set<uint16_t> m_elements[nbFluxElements];
  std::set<uint16_t> m_exercicesVus[11];
  CStorage m_racine;
  CStorage m_cours, m_suivi, m_jour;
  CStream m_journal;
  CStream m_fluxElements[nbFluxElements];
  CStream m_fluxExercices[11];

  std::string m_strDossierBase;
  Identification m_identifier;
  bool m_bModifie = false;
  int64_t m_nDerniereValidation = 0;
  // Streams of the open course that could not be read are kept as they are: totals of the course
  // (0) and of the day (1) are not rewritten, record streams stay closed.
  bool m_totalIllisible[2][nbTotaux] = {};
  bool m_bDommage = false;
  std::set<std::string> m_fichiersSignales;
  bool m_bLectureSeule = false, m_bLectureSeuleSignalee = false;
};
