#pragma once
// The learner's saved dialogue session: the path (question and reply of every completed reply)
// and the learner's own recordings of the accepted locutions, in the dialogue-recordings folder
// that tracking gives the learner.
//
// Files: <folder>script.kvt (course identifier, stored-recordings count, path) and
// <folder>wav\Q%dR%dP%d.wav. Deleting only ever touches plain files directly in <folder>wav\, and
// only when the folder is a non-empty learner folder inside the tracking root.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Bytes.h"
#include "platform/base/FileException.h"

// One step of the learner's path.
struct CInfoNoeud {
  uint16_t question = 0;
  uint16_t reponse = 0;
  bool operator==(const CInfoNoeud& o) const { return question == o.question && reponse == o.reponse; }
};

class SessionDialogue {
 public:
  static constexpr int kMaxEnregistrements = 35;

  // `dossier`: the learner's dialogue-recordings folder; `racineSuivi`: the tracking root it must lie in.
  SessionDialogue(std::string dossier, std::string racineSuivi);

  // Reads script.kvt for the course `identifiant`. With `requete`, only answers whether a session of
  // this course exists (never deletes). A session of another course is deleted with its recordings
  // (not when only queried). On a file error, `erreur` (when given) says which and false comes back.
  bool LireSessionDialogue(const std::string& identifiant, bool requete, std::vector<CInfoNoeud>* chemin,
                           int32_t* nbEnregistrements, base::FileException* erreur = nullptr);
  // Deletes script.kvt and the recordings; false when the folder is not a safe learner folder.
  bool SupprimerSessionDialogue();
  // Writes script.kvt (atomically); nothing for an empty path. Throws FileException on failure.
  void SauverSession(const std::string& identifiant, int32_t nbEnregistrements,
                     const std::vector<CInfoNoeud>& chemin);
  // Keeps the recording `temporaire` as Q<q>R<r>P<p>.wav, then prunes the oldest path steps while
  // more than 35 recordings are kept. False when the copy fails (the count and path are unchanged).
  bool SauverEnregistrement(const std::string& temporaire, int question, int reponse, int pas,
                            int32_t* nbEnregistrements, std::vector<CInfoNoeud>* chemin);
  // A new empty file "kvt…" in the wav folder, created exclusively; "" on failure.
  std::string CreerFichierTemporaire();

  std::string GetFichierScript() const;
  std::string GetDossierWav() const;
  std::string GetFichierEnregistrement(int question, int reponse, int pas) const;
  bool IsDossierSur() const;

  // The bytes of script.kvt for a session.
  static base::Bytes Encoder(const std::string& identifiant, int32_t nbEnregistrements,
                             const std::vector<CInfoNoeud>& chemin);

 private:
  void ViderWav();
  std::string m_dossier;
  std::string m_racine;
};
