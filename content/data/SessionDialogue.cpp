/*
 * Keeps a dialogue session on disk as one script file plus numbered recordings, while the caller
 * holds the path and the recording count. LireSessionDialogue fills both, SauverEnregistrement
 * updates them in memory as it stores and prunes recordings, and SauverSession must follow for the
 * script to match the folder. A take starts as a file from CreerFichierTemporaire, whose content
 * SauverEnregistrement copies under its final name.
 */
#include "content/data/SessionDialogue.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Wildcard.h"

SessionDialogue::SessionDialogue(std::string dossier, std::string racineSuivi)
    : m_dossier(base::WithTrailingSeparator(dossier)), m_racine(std::move(racineSuivi)) {}

std::string SessionDialogue::GetFichierScript() const { return base::ResolvePath(m_dossier + "script.kvt"); }
std::string SessionDialogue::GetDossierWav() const { return base::ResolvePath(m_dossier + "wav\\"); }

std::string SessionDialogue::GetFichierEnregistrement(int q, int r, int p) const {
  // Three ints of at most 11 characters, 7 fixed ones and the final zero need 41 bytes, so the
  // name fits.
  char nom[64];
  std::snprintf(nom, sizeof nom, "Q%dR%dP%d.wav", q, r, p);
  return base::ResolvePath(m_dossier + "wav\\" + nom);
}

bool SessionDialogue::IsDossierSur() const {
  if (m_dossier.empty() || m_racine.empty()) return false;
  std::string d = base::ResolvePath(m_dossier);
  std::string r = base::ResolvePath(m_racine);
  if (!base::IsAbsolutePath(d) || !base::IsAbsolutePath(r)) return false;
  // Both paths end in a separator before the comparison, so root /a/suivi does not accept
  // /a/suivi2. The strict size test also refuses the root itself.
  if (r.back() != '/') r += '/';
  if (d.back() != '/') d += '/';
  if (d.size() <= r.size() || d.compare(0, r.size(), r) != 0) return false;
  // No way back out of the root.
  return d.find("/../") == std::string::npos && d.find("/./") == std::string::npos;
}

void SessionDialogue::ViderWav() {
  if (!IsDossierSur()) return;
  std::string wav = GetDossierWav();
  for (const std::string& n : base::ListMatching(wav, "*.*")) ::unlink(base::JoinPath(wav, n).c_str());
}

base::Bytes SessionDialogue::Encoder(const std::string& identifiant, int32_t nb, const std::vector<CInfoNoeud>& chemin) {
  archive::MemoryStream m;
  {
    // The field order here must stay that of LireSessionDialogue. The archive is closed before the
    // bytes are taken from the stream.
    archive::Archive ar(m, archive::Archive::store);
    ar << identifiant;
    ar << uint32_t(nb);
    ar.WriteCount(chemin.size());
    for (const CInfoNoeud& n : chemin) ar << n.question << n.reponse;
    ar.Close();
  }
  return m.Data();
}

bool SessionDialogue::LireSessionDialogue(const std::string& identifiant, bool requete, std::vector<CInfoNoeud>* chemin,
                                          int32_t* nb, base::FileException* erreur) {
  const std::string fichier = GetFichierScript();
  if (!base::FileExists(fichier)) return false;
  try {
    archive::MemoryStream m(base::ReadFile(fichier), fichier);
    archive::Archive ar(m, archive::Archive::load);
    std::string id;
    ar >> id;
    if (id != identifiant) {
      if (!requete) {
        ::unlink(fichier.c_str());
        ViderWav();
      }
      return false;
    }
    // A query is answered from the identifier alone, so it can be true where a full read returns
    // false for an empty path.
    if (requete) return true;
    uint32_t compte;
    ar >> compte;
    uint64_t n = ar.ReadCount(4);
    std::vector<CInfoNoeud> pas(n);
    for (CInfoNoeud& p : pas) ar >> p.question >> p.reponse;
    // The outputs are set only once every step has been read, so a file error midway leaves the
    // caller's values unchanged.
    if (chemin) *chemin = std::move(pas);
    if (nb) *nb = int32_t(compte);
    // The steps may have been moved out by now, so the test looks at the caller's vector when
    // there is one.
    return chemin ? !chemin->empty() : n != 0;
  } catch (const base::FileException& e) {
    if (erreur) *erreur = e;
    return false;
  }
}

bool SessionDialogue::SupprimerSessionDialogue() {
  if (!IsDossierSur()) return false;
  ::unlink(GetFichierScript().c_str());
  ViderWav();
  return true;
}

void SessionDialogue::SauverSession(const std::string& identifiant, int32_t nb, const std::vector<CInfoNoeud>& chemin) {
  if (chemin.empty()) return;
  base::MakeFolders(base::ResolvePath(m_dossier));
  base::WriteFileAtomic(GetFichierScript(), Encoder(identifiant, nb, chemin));
}

bool SessionDialogue::SauverEnregistrement(const std::string& temporaire, int q, int r, int p, int32_t* nb,
                                           std::vector<CInfoNoeud>* chemin) {
  const std::string nom = GetFichierEnregistrement(q, r, p);
  // Must be tested before the write: recording the same locution again replaces its file and must
  // not raise the count.
  bool nouveau = !base::FileExists(nom);
  try {
    base::MakeFolders(GetDossierWav());
    base::WriteFileAtomic(nom, base::ReadFile(base::ResolvePath(temporaire)));
  } catch (const base::FileException&) {
    return false;
  }
  if (nouveau) ++*nb;
  while (*nb > kMaxEnregistrements && !chemin->empty()) {
    CInfoNoeud ancien = chemin->front();
    chemin->erase(chemin->begin());
    // The same step occurs again later in the path and shares these files, so only its older entry
    // goes and the count stays.
    if (std::find(chemin->begin(), chemin->end(), ancien) != chemin->end()) continue;
    for (int pas = 1; pas <= 9; ++pas) {
      std::string f = GetFichierEnregistrement(ancien.question, ancien.reponse, pas);
      // Recordings of a step are taken as numbered from 1 without gaps. With a count of 36 and P1
      // and P2 present, both go, P3 ends the loop and the count is 34.
      if (!base::FileExists(f)) break;
      ::unlink(f.c_str());
      --*nb;
    }
  }
  return true;
}

namespace {

// A temporary take: "kvt" and six characters of mkstemp's.
constexpr std::string_view kModelePrise = "kvtXXXXXX";

// When this program started: a temporary take older than that is a run's that ended before it
// could remove it (killed, the machine switched off).
const std::filesystem::file_time_type kDebutDuProgramme = std::filesystem::file_time_type::clock::now();

// Removes takes left by earlier runs, recognised by name length, prefix and age; takes of the
// current run are newer than its start and stay. Error codes are used so that a failure here does
// not throw.
void OublierPrisesLaissees(const std::string& wav) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(wav, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    if (nom.size() == kModelePrise.size() && nom.rfind(kModelePrise.substr(0, 3), 0) == 0 &&
        it->is_regular_file(ec) && it->last_write_time(ec) < kDebutDuProgramme && !ec)
      std::filesystem::remove(it->path(), ec);
  }
}

}  // namespace

std::string SessionDialogue::CreerFichierTemporaire() {
  std::string wav = GetDossierWav();
  if (!base::MakeFolders(wav)) return "";
  OublierPrisesLaissees(wav);
  std::string modele = base::JoinPath(wav, std::string(kModelePrise));
  // mkstemp writes the chosen name into the buffer, which is why a modifiable string is passed and
  // then returned. The file stays on disk after the descriptor is closed.
  int fd = ::mkstemp(modele.data());
  if (fd < 0) return "";
  ::close(fd);
  return modele;
}
