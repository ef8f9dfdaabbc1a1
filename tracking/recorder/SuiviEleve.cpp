/*
 * Keeps a learner's tracking file open as nested storages: the root, then the open course, its
 * tracking storage and the storage of the day, with streams at each depth. `Ouvrir` settles the
 * folders and opens the root, and `OuvrirCours` opens the inner storages and loads the keepers. An
 * event then goes through `EnregistrerEvenement` to its keeper, next to the day's log, and may end
 * in `Valider`, which writes the keepers' totals and commits. `FermerCours` must run before the
 * keepers are emptied, since the totals are written from them. Failures while opening a course,
 * storing items or committing end in `AbandonnerSuivi`, which closes the storages and sets the
 * level to 0.
 */
#include "tracking/recorder/SuiviEleve.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/files/FileUtils.h"
#include "platform/base/Clock.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "screens/msgbox/Information.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/names/NomEleve.h"

namespace {

using Flux = archive::StreamOver<CStream>;

// Not owned: set by the constructor and cleared by the destructor if it still points to that
// recorder.
CSuiviEleve* g_suivi = nullptr;
// `volatile sig_atomic_t` is the type a signal handler may write while the normal flow reads it.
volatile std::sig_atomic_t g_arret = 0;
// Read end at index 0, write end at index 1; -1 stands for no pipe, and each use tests for it.
int g_tubeArret[2] = {-1, -1};

void SurSigterm(int) { CSuiviEleve::SignalerArret(); }

// Accepts either separator as an ending, so "a/" stays as it is and "a" becomes "a\". An empty
// string stays empty, since adding a separator would turn it into a root path.
std::string AvecSeparateur(std::string d) {
  if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
  return d;
}

int64_t Maintenant() { return base::clock().NowMs(); }

// Whether the folder is there or can be made, without a word to the learner.
bool DossierPossible(const std::string& dossier) {
  const std::string reel = base::ResolvePath(dossier);
  // The error-code overloads report failure in `ec` instead of throwing. The folder is really
  // created here when it is missing, and the last test looks at the result on disk.
  std::error_code ec;
  if (std::filesystem::is_directory(reel, ec)) return true;
  std::filesystem::create_directories(reel, ec);
  return !ec && std::filesystem::is_directory(reel, ec);
}

// A folder as the system names it: its own separators, no trailing one.
std::string DossierMontre(const std::string& dossier) {
  std::string d = base::NormalizeSeparators(base::ResolvePath(dossier));
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The total streams of a course or day storage, in the order they are read and written.
const char* const kNomsTotaux[] = {Suivi::kExercices, Suivi::kDialogue, Suivi::kPrononciation};

// The events that end an activity: the learner's work of it is committed at once.
bool FinActivite(const Evt::Base& ev) {
  // Each cast on a pointer gives null when the event is of another class, so one match is enough.
  return dynamic_cast<const Evt::FinDialogue*>(&ev) || dynamic_cast<const Evt::FinDialogueComprehension*>(&ev) ||
         dynamic_cast<const Evt::FinPrononcMots*>(&ev) || dynamic_cast<const Evt::FinPrononcPhrases*>(&ev) ||
         dynamic_cast<const Evt::FinExo*>(&ev) || dynamic_cast<const Evt::FinVideoEx*>(&ev);
}

// Reads a total stream of a storage into a keeper (`lire` answers false or raises when it cannot);
// a missing or damaged stream leaves the keeper empty. True when the stream is there and cannot
// be read: then it is kept as it is. An empty stream holds nothing to keep.
bool TotalIllisible(const CStorage& stockage, const char* nom, const std::function<bool(archive::Stream&)>& lire) {
  CStream flux;
  try {
    flux.Ouvrir(stockage, nom, false);
  } catch (...) {
    return false;  // a new course or day has none
  }
  try {
    // An empty stream answers false like a missing one, which lets `EcrireTotaux` replace it
    // later.
    if (flux.GetLength() == 0) return false;
    Flux f(flux);
    return !lire(f);
  } catch (...) {
    return true;
  }
}

// The default way to ask the learner. The output strings are written only after OK, so a cancel
// leaves the caller's values untouched.
bool IdentifierParDialogue(const std::string& dossierListe, std::string& nom, std::string& code,
                           std::string& dossierEleve) {
  CNomEleve dlg(dossierListe, nullptr);
  if (dlg.DoModal() != ui::IDOK) return false;
  nom = dlg.GetNom();
  code = dlg.GetCode();
  dossierEleve = dlg.GetDossierEleve();
  return true;
}

}  // namespace

CSuiviEleve::CSuiviEleve(CSuiviDialogue& dialogue, CSuiviPrononciation& prononciation, SuiviVideo& video,
                         IListeExercicesSuivi& exercices, SourcesCours cours)
    : m_dialogue(dialogue),
      m_prononciation(prononciation),
      m_video(video),
      m_exercices(exercices),
      m_sources(std::move(cours)),
      m_identifier(IdentifierParDialogue) {
  SetDossierBase(base::DataDir());
  SetEnregistreurSuivi(this);
  SetPartenairesSuivi(this);
  g_suivi = this;
}

CSuiviEleve* GetSuiviEleve() { return g_suivi; }

// The course is closed first, because that writes its totals and commits. The root may still hold
// changes made outside a course, hence the second commit. The keepers are held by reference, so
// they must outlive the recorder.
CSuiviEleve::~CSuiviEleve() {
  // Whatever fails here, the program ends normally and what was committed stays.
  try {
    FermerCours();
    if (m_racine.IsOpen() && m_bModifie) Committer();
  } catch (...) {
  }
  try {
    Fermer(true);
  } catch (...) {
  }
  // Each registration is removed only if it is still this object, so a recorder made later keeps
  // its own.
  if (GetEnregistreurSuivi() == this) SetEnregistreurSuivi(nullptr);
  if (GetPartenairesSuivi() == this) SetPartenairesSuivi(nullptr);
  if (g_suivi == this) g_suivi = nullptr;
}

void CSuiviEleve::SetDossierBase(const std::string& dossier) { m_strDossierBase = AvecSeparateur(dossier); }

// Resolves the learner-list folder against the base folder. An empty name gives base +
// "Tracking\", "Classe" gives base + "Classe\", and "D:\Classe" is taken as absolute because its
// second character is ':'.
std::string CSuiviEleve::DossierRelatif(const std::string& dossier) const {
  if (dossier.empty()) return m_strDossierBase + "Tracking\\";
  const bool absolu = dossier[0] == '\\' || dossier[0] == '/' || (dossier.size() >= 2 && dossier[1] == ':');
  return AvecSeparateur(absolu ? dossier : m_strDossierBase + dossier);
}

// --- opening

CSuiviEleve::Ouverture CSuiviEleve::OuvrirFichier() {
  // Remembered in the handler so that the file is closed before the messages are shown.
  bool partage = false;
  try {
    bool versionIllisible = false;
    const std::string chemin = Suivi::CheminFichier(m_strDossierSuivi);
    // A folder that refuses writes: the learner works on a copy in memory, which shows what the
    // file holds, and is told once that the work of this run is not kept.
    m_bLectureSeule = Suivi::DossierRefuseEcriture(chemin);
    m_nVersion = m_bLectureSeule ? Suivi::OuvrirCopie(m_racine, chemin, &versionIllisible)
                                 : Suivi::OuvrirOuCreer(m_racine, chemin, &versionIllisible);
    m_bModifie = false;
    // The commit delay counts from the opening, as if the file had just been committed.
    m_nDerniereValidation = Maintenant();
    if (m_bLectureSeule && !m_bLectureSeuleSignalee) {
      m_bLectureSeuleSignalee = true;
      try {
        // The folder as the system names it, without the trailing separator.
        MessageInfoComplement(kTexteDossierLectureSeule, DossierMontre(m_strDossierSuivi), msgbox::MB_ICONEXCLAMATION);
      } catch (...) {
      }
    }
    if (versionIllisible) SignalerDommage();
    return Ouverture::ouvert;
  } catch (const base::FileException& e) {
    partage = e.m_cause == base::FileException::sharingViolation;
  } catch (...) {
  }
  try {
    Fermer(true);
  } catch (...) {
  }
  // A sharing violation shows code 6 and then code 5; the other failures show code 5 alone.
  if (partage) MessageErreurCode(kErreurPartage);
  MessageErreurCode(kErreurSuivi);
  return partage ? Ouverture::partage : Ouverture::echec;
}

void CSuiviEleve::SignalerDommage() {
  const std::string chemin = base::ResolvePath(Suivi::CheminFichier(m_strDossierSuivi));
  // `insert` answers false in `second` when the path is already in the set. The path is entered
  // before the message is shown, so a message that fails is not tried again.
  if (!m_fichiersSignales.insert(chemin).second) return;
  try {
    MessageInfoComplement(kTexteFichierAbime, chemin, msgbox::MB_ICONEXCLAMATION);
  } catch (...) {
  }
}

// Opens the file in at most two passes. A failed opening at level 1 or 2 sets the level to 0 and
// goes round again; a failed opening at level 0 returns false. A cancelled identification also
// sets level 0 but stays in the same pass, with the default folder.
bool CSuiviEleve::Ouvrir(int niveau, const std::string& dossier, bool identifier) {
  try {
    // This closes the root without writing totals or committing. A caller that wants to keep the
    // work of an open course calls `FermerCours` or `Valider` first.
    Fermer(true);
  } catch (...) {
  }
  m_nNiveau = niveau;
  m_strDossierDialogue.clear();
  m_strDossierSuivi.clear();
  m_strCodeEleve.clear();
  // A data folder where no learner folder can be made (read-only, a medium): said once, naming
  // it, and the program goes on without tracking.
  for (const std::string& d : {m_strDossierBase, DossierRelatif(dossier)}) {
    if (DossierPossible(d)) continue;
    m_nNiveau = 0;
    m_strNomEleve.clear();
    if (!m_bLectureSeuleSignalee) {
      m_bLectureSeuleSignalee = true;
      try {
        MessageInfoComplement(kTexteDossierLectureSeule, DossierMontre(d), msgbox::MB_ICONEXCLAMATION);
      } catch (...) {
      }
    }
    return false;
  }
  for (;;) {
    m_strDossierDialogue.clear();
    m_strDossierSuivi.clear();
    m_strCodeEleve.clear();
    if (m_nNiveau != 0 || identifier) {
      std::string nom, code, dossierEleve;
      bool ok = false;
      // An empty function, a false answer, an exception and an empty learner folder are all
      // treated as a cancel.
      try {
        ok = m_identifier && m_identifier(DossierRelatif(dossier), nom, code, dossierEleve);
      } catch (...) {
        ok = false;
      }
      if (ok && !dossierEleve.empty()) {
        m_strNomEleve = nom;
        m_strCodeEleve = code;
        m_strDossierSuivi = AvecSeparateur(dossierEleve);
      } else {
        m_strNomEleve.clear();
        m_nNiveau = 0;
      }
    }
    // Must be taken before the next line fills in the default folder, after which the path no
    // longer tells whether a learner was identified. The dialogue folder depends on it below.
    const bool identifie = !m_strDossierSuivi.empty();
    if (!identifie) m_strDossierSuivi = m_strDossierBase + "Tracking\\Default\\";
    // The default 2 marks a setting that is absent. Any value but 0 and 1 is written back as 0, so
    // the setting is explicit from then on; a failure of the preferences also counts as 0.
    int enSuivi = 2;
    try {
      enSuivi = ThePreferences().GetInt("PRO", "SaveDialogInTracking", 2);
      if (enSuivi != 0 && enSuivi != 1) {
        ThePreferences().SetInt("PRO", "SaveDialogInTracking", 0);
        enSuivi = 0;
      }
    } catch (...) {
      enSuivi = 0;
    }
    if (enSuivi == 1) {
      m_strDossierDialogue = m_strDossierSuivi;
    } else {
      // With the setting at 0, the learner's code names the dialogue folder: "AB1" gives base +
      // "Dialog\AB1\". Without an identified learner or a code it is base + "Dialog\Default\". The
      // separator is added only when missing, as the dialog's code already ends with one.
      std::string code = m_strCodeEleve;
      if (!code.empty() && code.back() != '\\' && code.back() != '/') code += '\\';
      m_strDossierDialogue = m_strDossierBase + "Dialog\\" + (identifie && !code.empty() ? code : "Default\\");
    }
    CreerDossiers(m_strDossierSuivi);
    CreerDossiers(m_strDossierDialogue);
    // A sharing violation and any other failure lead to the same retry.
    const Ouverture r = OuvrirFichier();
    if (r == Ouverture::ouvert) return true;
    if (m_nNiveau == 0) {
      // No learner file is open: no folder of this run may be cleaned or written in (another
      // program holds the learner's, and its takes are in them).
      m_strDossierSuivi.clear();
      m_strDossierDialogue.clear();
      m_strCodeEleve.clear();
      return false;
    }
    MessageInfo(kTexteSuiviArrete);
    m_nNiveau = 0;  // once more at level 0: the default file, or the learner asked again
  }
}

// --- courses

void CSuiviEleve::Reinitialiser(const std::string& titre) {
  // The keepers belong to the caller and outlast a course, so they are emptied here or the next
  // course would inherit their results.
  m_dialogue.Vider();
  m_prononciation.Vider();
  m_strTitre = titre;
}

void CSuiviEleve::OuvrirCours(const std::string& nom, const std::string& titre) {
  // The previous course must be closed before `Reinitialiser`, or its totals would be written from
  // emptied keepers.
  if (m_cours.IsOpen()) FermerCours();
  Reinitialiser(titre);
  m_bDommage = false;
  for (auto& set : m_totalIllisible)
    for (bool& t : set) t = false;
  // Without a file the keepers are already emptied and go on counting in memory.
  if (!m_racine.IsOpen()) return;
  const std::string jour = Suivi::NomJour(COleDateTime::Now());
  try {
    // The order follows the nesting: course, tracking storage, day, then the streams inside them.
    // Each call needs its parent open.
    m_cours.OuvrirOuCreerSousStockage(m_racine, nom, true, true);
    // Each total on its own: a new course has none, and a damaged one must not hide the others.
    LireTotaux(m_cours, 0);
    m_suivi.OuvrirOuCreerSousStockage(m_cours, Suivi::kSuivi, true, true);
    m_jour.OuvrirOuCreerSousStockage(m_suivi, jour, true, true);
    m_journal.OuvrirOuCreer(m_jour, Suivi::kSuivi, true);
    bool entier = true;
    Suivi::PreparerJournal(m_journal, m_nVersion, {}, &entier);
    // A closed log makes `EcrireJournal` return early, so the unreadable bytes stay as they are.
    if (!entier) GarderIllisible(m_journal);
    // Same level test as in `EcrireTotaux`: below level 2 the day's totals are neither read nor
    // written, so emptied keepers do not replace them.
    if (m_nNiveau >= 2) LireTotaux(m_jour, 1);
    // The names must stay in the order of the `fluxLocutions`... `fluxVideo` enum, which indexes
    // both the streams and the sets of numbers seen.
    const char* noms[nbFluxElements] = {Suivi::kLocutions, Suivi::kGlossaire, Suivi::kQuestions, Suivi::kVideo};
    for (int i = 0; i < nbFluxElements; ++i) m_fluxElements[i].OuvrirOuCreer(m_suivi, noms[i], true);
    // Exercise types count from 1 and the arrays from 0, so type 1 uses index 0. The arrays hold
    // 11 entries, which bounds `kNbTypesExercice`.
    for (int t = 1; t <= Suivi::kNbTypesExercice; ++t)
      m_fluxExercices[t - 1].OuvrirOuCreer(m_suivi, Suivi::NomFluxExercice(t), true);
    LireSuivi();
  } catch (...) {
    AbandonnerSuivi();
    return;
  }
  // Reported after all the streams are read, so several damaged ones give one message.
  if (m_bDommage) SignalerDommage();
  try {
    // A failure here is ignored and the course stays open.
    Suivi::Ranger(m_suivi, jour, Suivi::LireJoursGardes());
  } catch (...) {
  }
  m_bModifie = true;
  Evt::DebutCours debut;
  EnregistrerEvenement(debut);
}

// Tries each total separately and notes the result in `m_totalIllisible`, which `EcrireTotaux`
// consults. The exercise list can answer false; the two other keepers signal a failure by raising,
// which `TotalIllisible` turns into the same answer.
void CSuiviEleve::LireTotaux(const CStorage& stockage, int set) {
  for (int t = 0; t < nbTotaux; ++t) {
    const bool illisible = TotalIllisible(stockage, kNomsTotaux[t], [&](archive::Stream& f) {
      if (t == totalExercices) return m_exercices.LireResultats(f, set);
      if (t == totalDialogue)
        m_dialogue.Lire(f, set == 1);
      else
        m_prononciation.Lire(f, set == 1);
      return true;
    });
    m_totalIllisible[set][t] = illisible;
    // Accumulates, so a readable total does not erase the damage found in an earlier one.
    m_bDommage = m_bDommage || illisible;
  }
}

void CSuiviEleve::GarderIllisible(CStream& flux) {
  flux.Close();
  m_bDommage = true;
}

// Releases the streams and the tracking storage but leaves `m_jour` and `m_cours` open, because
// `FermerCours` still writes totals into them.
void CSuiviEleve::LibererFluxCours() {
  for (auto& f : m_fluxElements) f.Close();
  m_journal.Close();
  for (auto& f : m_fluxExercices) f.Close();
  m_suivi.Fermer();
}

// Needs the course storage open. It lets exceptions through; `Valider` and `FermerCours` catch
// them and abandon the tracking.
void CSuiviEleve::EcrireTotaux() {
  for (int set = 0; set < 2; ++set) {
    // Set 1 is the last one, so leaving the loop skips just the day's totals.
    if (set == 1 && (m_nNiveau < 2 || !m_jour.IsOpen())) break;
    const CStorage& stockage = set == 0 ? m_cours : m_jour;
    for (int t = 0; t < nbTotaux; ++t) {
      if (m_totalIllisible[set][t]) continue;  // kept as it is, byte for byte
      Suivi::RemplacerFlux(stockage, kNomsTotaux[t], [&](CStream& flux) {
        Flux o(flux);
        if (t == totalExercices)
          m_exercices.EcrireResultats(o, set);
        else if (t == totalDialogue)
          m_dialogue.Ecrire(o, set == 1);
        else
          m_prononciation.Ecrire(o, set == 1);
      });
    }
  }
  Suivi::EcrireTitre(m_cours, m_strTitre);
}

// The flag and the time change only once the commit has succeeded; if it raises, the changes still
// count as pending.
void CSuiviEleve::Committer() {
  Suivi::Valider(m_racine);
  m_bModifie = false;
  m_nDerniereValidation = Maintenant();
}

// The end event is logged while the log is still open, then the streams are released, the totals
// written, the storages closed from the inside out and the whole committed. Without an open course
// it does nothing, so it can be called twice.
void CSuiviEleve::FermerCours() {
  if (!m_cours.IsOpen()) return;
  Evt::FinCours fin;
  // Goes straight to the log: `EnregistrerEvenement` could trigger a commit of its own just before
  // the one below.
  EcrireJournal(fin);
  LibererFluxCours();
  try {
    EcrireTotaux();
    m_jour.Fermer();
    m_cours.Fermer();
    Committer();
  } catch (...) {
    AbandonnerSuivi();
  }
}

bool CSuiviEleve::Valider() {
  // With no file open there is nothing to write, which counts as success.
  if (!m_racine.IsOpen()) return true;
  try {
    if (m_cours.IsOpen()) EcrireTotaux();
    Committer();
    return true;
  } catch (...) {
    AbandonnerSuivi();
    return false;
  }
}

void CSuiviEleve::Echeance() {
  // The delay is 180000 ms: with changes pending, a call 179999 ms after the last commit does
  // nothing and one at 180000 ms commits.
  if (m_bModifie && Maintenant() - m_nDerniereValidation >= kDelaiValidationMs) Valider();
}

// Closes from the inside out. With `lacherRacine` true the root is released without a commit, and
// clearing `m_bModifie` stops `Echeance` from acting on a closed file.
void CSuiviEleve::Fermer(bool lacherRacine) {
  LibererFluxCours();
  m_jour.Fermer();
  m_cours.Fermer();
  if (lacherRacine) {
    m_racine.Fermer();
    m_strNomEleve.clear();
    m_bModifie = false;
  } else {
    Committer();
  }
}

// The root is closed before the messages, so the file is no longer held while they are on screen.
// The level is reset last because the second message depends on it. Later events still reach the
// keepers, but the closed root and log stop the storing.
void CSuiviEleve::AbandonnerSuivi() {
  try {
    Fermer(true);
  } catch (...) {
  }
  try {
    MessageErreurCode(kErreurSuivi);
    if (m_nNiveau != 0) MessageInfo(kTexteSuiviArrete);
  } catch (...) {
  }
  m_nNiveau = 0;
}

// --- events

void CSuiviEleve::EnregistrerEvenement(Evt::Base& ev) {
  try {
    // These events go to no keeper, only to the log below.
    if (dynamic_cast<Evt::BaseParams*>(&ev)) {
    } else if (dynamic_cast<Evt::BaseDialogue*>(&ev)) {
      // A reply before any question has no question to go to.
      if (!(dynamic_cast<Evt::ReponseDialogue*>(&ev) && m_dialogue.GetQuestion() < 0)) m_dialogue.TraiterEvenement(ev);
    } else if (dynamic_cast<Evt::BasePrononc*>(&ev)) {
      m_prononciation.TraiterEvenement(ev);
    } else if (dynamic_cast<Evt::BaseVideo*>(&ev)) {
      m_video.TraiterEvenement(ev);
    } else if (auto* debut = dynamic_cast<Evt::DebutExo*>(&ev)) {
      // A type of 0 from `ExerciseType()` means none is given there, and the event's own field is
      // used instead.
      const int type = debut->ExerciseType() ? debut->ExerciseType() : debut->type.Get();
      // The start of an exercise is tested before the general exercise case because it must also
      // store the summary of its page.
      EnregistrerExercice(debut->numero.Get(), type, debut->m_pPage);
      m_exercices.NoterTempsExercice(ev);
    } else if (dynamic_cast<Evt::BaseExo*>(&ev)) {
      m_exercices.NoterTempsExercice(ev);
    }
  } catch (...) {
    // a keeper's failure must not end the screen that raised the event
  }
  EcrireJournal(ev);
  // Tested after the keepers have run, because storing an item may have failed and closed the root
  // in the meantime.
  if (!m_racine.IsOpen()) return;
  m_bModifie = true;
  // An event that ends an activity commits whatever the delay; the others commit when 180000 ms
  // have passed.
  if (FinActivite(ev) || Maintenant() - m_nDerniereValidation >= kDelaiValidationMs) Valider();
}

void CSuiviEleve::EcrireJournal(const Evt::Base& ev) {
  if (m_nNiveau < 2 || !m_journal.GetStream()) return;
  try {
    Suivi::AjouterEvenement(m_journal, ev, m_nVersion);
  } catch (...) {
    // cut back by the append: the event is lost, the log stays whole and tracking goes on
  }
}

void CSuiviEleve::LireSuivi() {
  // Runs `un` on the records of a stream and closes the stream when some bytes make no record. The
  // numbers read before that point stay in the set.
  auto lire = [this](CStream& flux, const std::function<void(CArchive&)>& un) {
    bool entier = true;
    Suivi::LireEnregistrements(flux, un, &entier);
    if (!entier) GarderIllisible(flux);
  };
  // Rebuilds the numbers already stored in this course; they are what keeps `AjouterElement` from
  // storing an item twice.
  for (int i = 0; i < nbFluxElements; ++i) {
    auto& set = m_elements[i];
    set.clear();
    // The video stream has its own record layout, so it needs another reader than the three text
    // streams.
    if (i == fluxVideo) {
      lire(m_fluxElements[i], [&](CArchive& ar) {
        Suivi::QuestionVideo q;
        q.Lire(ar);
        set.insert(q.numero);
      });
    } else {
      lire(m_fluxElements[i], [&](CArchive& ar) {
        Suivi::Element e;
        e.Lire(ar);
        set.insert(e.numero);
      });
    }
  }
  for (int t = 1; t <= Suivi::kNbTypesExercice; ++t) {
    auto& set = m_exercicesVus[t - 1];
    set.clear();
    CStream& flux = m_fluxExercices[t - 1];
    // A type without a summary class cannot be decoded: its stream is just moved to the end and
    // its set stays empty.
    if (!CreerSuiviExo(t)) {
      flux.SeekToEnd();
      continue;
    }
    lire(flux, [&](CArchive& ar) {
      uint8_t numero = 0;
      ar >> numero;
      // The summary is read and dropped: only the number is wanted, but the archive must pass over
      // the whole summary to reach the next record. Its layout depends on the file's version.
      auto resume = CreerSuiviExo(t);
      resume->Lire(ar, m_nVersion);
      set.insert(numero);
    });
  }
}

void CSuiviEleve::AjouterElement(int i, int numero, const std::function<void(CStream&)>& ecrire) {
  // The number is kept in 16 bits. Without the range test, 70000 would be cut to 4464 and taken
  // for another item. A closed stream, whether from no course or from damage, and a number already
  // stored also end here.
  if (numero < 0 || numero > 0xFFFF || !m_fluxElements[i].GetStream() || m_elements[i].count(uint16_t(numero)))
    return;
  try {
    ecrire(m_fluxElements[i]);
    // Entered only after the write has succeeded, so the set does not claim an item that is not in
    // the stream.
    m_elements[i].insert(uint16_t(numero));
    m_bModifie = true;
  } catch (...) {
    AbandonnerSuivi();
  }
}

void CSuiviEleve::AjouterLocution(int index) {
  AjouterElement(fluxLocutions, index, [&](CStream& f) {
    // Both the function and the course it returns may be missing; the item is then stored with an
    // empty text.
    const CourseIndex* c = m_sources.cours ? m_sources.cours() : nullptr;
    Suivi::Ajouter(f, Suivi::Element{uint16_t(index), c ? c->GetTexteLocution(index) : std::string()});
  });
}

void CSuiviEleve::AjouterMotGlossaire(int mot) {
  AjouterElement(fluxGlossaire, mot, [&](CStream& f) {
    Suivi::Ajouter(f, Suivi::Element{uint16_t(mot), m_sources.texteMotGlossaire ? m_sources.texteMotGlossaire(mot)
                                                                                 : std::string()});
  });
}

void CSuiviEleve::AjouterQuestion(int question) {
  AjouterElement(fluxQuestions, question, [&](CStream& f) {
    const CourseIndex* c = m_sources.cours ? m_sources.cours() : nullptr;
    Suivi::Ajouter(f, Suivi::Element{uint16_t(question), c ? c->GetTexteQuestion(question) : std::string()});
  });
}

void CSuiviEleve::AjouterQuestionVideo(int question, CVueVideoEx* page) {
  // Narrower than the test in `AjouterElement`, because the record holds the question number in
  // one byte.
  if (question < 0 || question > 0xFF) return;
  Suivi::QuestionVideo q;
  bool connue = false;
  try {
    connue = m_exercices.GetQuestionVideo(page, question, q);
  } catch (...) {
  }
  if (!connue) return;  // recorded when the page can say what it asked
  // Set after the page has filled the record, so the stored number is the one the duplicate test
  // uses.
  q.numero = uint8_t(question);
  AjouterElement(fluxVideo, question, [&](CStream& f) { Suivi::Ajouter(f, q); });
}

void CSuiviEleve::AjouterTempsVideo(const COleDateTimeSpan& duree) { m_exercices.AjouterTempsVideo(duree); }

void CSuiviEleve::EnregistrerExercice(int numero, int type, CTypeBase* page) {
  // The type is checked before it is used as an index, and the number must fit the single byte
  // that `LireSuivi` reads back.
  if (type < 1 || type > Suivi::kNbTypesExercice || numero < 0 || numero > 0xFF) return;
  CStream& flux = m_fluxExercices[type - 1];
  // One set for each type: exercise 3 of type 1 and exercise 3 of type 2 are both stored.
  auto& set = m_exercicesVus[type - 1];
  if (!flux.GetStream() || set.count(uint16_t(numero))) return;
  std::unique_ptr<SuiviExo> resume;
  try {
    resume = m_exercices.MakeSuiviExo(page);
  } catch (...) {
  }
  // Nothing is marked as seen, so the next start of the exercise tries again.
  if (!resume) return;
  try {
    Suivi::AjouterExercice(flux, uint8_t(numero), *resume, m_nVersion);
    set.insert(uint16_t(numero));
    m_bModifie = true;
  } catch (...) {
    AbandonnerSuivi();
  }
}

// --- counts and scores

int CSuiviEleve::GetNbQuestions() {
  const CourseIndex* c = m_sources.cours ? m_sources.cours() : nullptr;
  if (!c) return 0;
  const int n = c->GetNbQuestions();
  // A count of 0 falls back on the one from the course header.
  return n != 0 ? n : c->GetNbQuestionsEntete();
}

int CSuiviEleve::GetNbLocutions() {
  const CourseIndex* c = m_sources.cours ? m_sources.cours() : nullptr;
  return c ? c->GetNbLocutionsTotal() : 0;
}

int CSuiviEleve::GetNbMotsGlossaire() { return m_sources.nbMotsGlossaire ? m_sources.nbMotsGlossaire() : 0; }

// Adds the two dialogue scores, the two pronunciation scores and the exercise score. If the
// exercise list raises, the sum of the first four is returned.
int32_t CSuiviEleve::GetScoreTotal() const {
  int32_t total = m_dialogue.GetScore(CSuiviDialogue::comprehension) + m_dialogue.GetScore(CSuiviDialogue::dialogue) +
                  m_prononciation.GetScore(CSuiviPrononciation::mots) +
                  m_prononciation.GetScore(CSuiviPrononciation::phrases);
  try {
    total += m_exercices.CalculerScore();
  } catch (...) {
  }
  return total;
}

// The items and exercises already stored stay in their streams and sets, so they are not stored a
// second time after a reset. A total marked unreadable is still skipped by the writing.
void CSuiviEleve::ReinitialiserResultats() {
  m_dialogue.Vider();
  m_prononciation.Vider();
  if (!m_racine.IsOpen()) return;
  m_bModifie = true;
  Valider();
}

// --- termination signals

void CSuiviEleve::InstallerSignalArret() {
  // The pipe is made once, even if this is called again. `O_NONBLOCK` keeps the handler from
  // blocking on a full pipe and lets `OublierArret` stop on an empty one; `O_CLOEXEC` closes it in
  // programs started by exec. If it cannot be made, the flag alone works.
  if (g_tubeArret[0] < 0 && ::pipe2(g_tubeArret, O_CLOEXEC | O_NONBLOCK) != 0) g_tubeArret[0] = g_tubeArret[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = SurSigterm;
  sigemptyset(&sa.sa_mask);
  // Lets the system resume calls such as a blocking read instead of failing them with EINTR.
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  // A terminal's interrupt and hang-up too, unless they are ignored (nohup, a background job).
  for (int signal : {SIGINT, SIGHUP}) {
    struct sigaction avant {};
    // The current action is queried first, without changing it, to learn whether the signal is
    // ignored.
    if (::sigaction(signal, nullptr, &avant) == 0 && avant.sa_handler != SIG_IGN) ::sigaction(signal, &sa, nullptr);
  }
}

void CSuiviEleve::SignalerArret() noexcept {
  // The flag is set before the byte is written, so a loop woken by the pipe finds it set.
  g_arret = 1;
  if (g_tubeArret[1] >= 0) {
    // The handler can interrupt code that is about to read `errno`, so the value is put back after
    // the write.
    const int e = errno;
    const char octet = 1;
    // The result does not matter: a full pipe already holds bytes that wake the reader.
    [[maybe_unused]] const ssize_t r = ::write(g_tubeArret[1], &octet, 1);
    errno = e;
  }
}

bool CSuiviEleve::ArretDemande() noexcept { return g_arret != 0; }
int CSuiviEleve::DescripteurArret() noexcept { return g_tubeArret[0]; }
void CSuiviEleve::OublierArret() noexcept {
  g_arret = 0;
  if (g_tubeArret[0] >= 0) {
    char octets[64];
    // Empties the pipe up to 64 bytes at a time; when nothing is left, the non-blocking read
    // returns -1 and ends the loop.
    while (::read(g_tubeArret[0], octets, sizeof octets) > 0) {
    }
  }
}
