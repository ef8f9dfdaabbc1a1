/*
 * Tests, creates, copies and deletes files and folders straight through POSIX calls. The public
 * functions take paths as the user wrote them and resolve them with files::Real before a system
 * call sees them. Folder walks list entries with files::List, which gives a link its own kind, and
 * act only on files and folders. Every copy ends in CopyOnce and every file deletion in Delete, so
 * replacement and retry rules live in one place. Apart from the counter for temporary names, no
 * state is kept between calls.
 */
#include "coursedata/files/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "coursedata/base/MessageSink.h"
#include "coursedata/files/Listing.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

using files::Entry;
using files::Kind;

namespace {

constexpr unsigned kTexteDossierImpossible = 4802;
constexpr unsigned kTexteCopieImpossible = 4803;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The parent of a path as the user wrote it: with a trailing separator, up to and including the
// separator before the last component; otherwise the text before the last separator. "" when the
// path has no parent.
std::string Parent(const std::string& p) {
  // "c:\a\b\" gives "c:\a\" and "c:\a\b" gives "c:\a". CreerDossiers climbs with this, so each
  // result must be shorter than its input or the recursion would not end.
  size_t end = p.size();
  bool trailing = end > 0 && IsSeparator(p[end - 1]);
  if (trailing) --end;
  // For a lone "/" the end is now 0, and end - 1 would wrap and search the whole string. The root
  // would then be its own parent.
  size_t pos = end == 0 ? std::string::npos : p.find_last_of("\\/", end - 1);
  if (pos == std::string::npos) return {};
  if (trailing) return p.substr(0, pos + 1);
  if (pos == 0) return p.substr(0, 1);  // "/a": the root
  return p.substr(0, pos);
}

// Copies `from` into a temporary file beside `to`, then renames it over `to`: the target is
// either the old file or the whole new one. Keeps the mode and modification time.
bool CopyOnce(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // The test is made on the open descriptor, so type, mode and times belong to the very file that
  // is read. A folder can be opened for reading too, and is refused here.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // The process number separates processes and the atomic counter separates threads, so two copies
  // to the same target do not write into one temporary file.
  static std::atomic<unsigned> counter{0};
  std::string tmp = to + ".vlstmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  // Only the owner can read the file until the contents are complete; the source's mode is set
  // afterwards. A link already standing at this name makes the open fail.
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = out >= 0;
  std::vector<char> buf(1 << 16);
  while (ok) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the source and leaves ok true; a negative count is a read error.
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A write may take fewer bytes than asked, so the rest is offered again. A count of zero is a
    // failure, otherwise the loop could run forever.
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  ::close(in);
  if (out >= 0) {
    if (ok) {
      ::fchmod(out, st.st_mode & 07777);
      // Set after the last write, which would move the modification time again. Failures of these
      // two calls are ignored: the contents count, not the attributes.
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      ::futimens(out, times);
      // The data must reach the disk before the rename, or a crash could leave the target name on
      // an incomplete file.
      ok = ::fsync(out) == 0;
    }
    // close stands first so that it runs even after a failure. It can also report a late write
    // error, which then prevents the rename.
    ok = ::close(out) == 0 && ok;
  }
  if (ok) ok = ::rename(tmp.c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// chmod follows links, so the retry is for regular files only; otherwise a link that could not be
// removed would change the mode of its target.
void Delete(const std::string& real) {
  if (::unlink(real.c_str()) == 0) return;
  struct stat st;
  if (::lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::chmod(real.c_str(), (st.st_mode & 07777) | S_IWUSR);
    ::unlink(real.c_str());
  }
}

// Empties `dir` of what matches `pattern`; false when a sub-folder could not be removed.
bool DeleteMatching(const std::string& dir, const std::string& pattern) {
  std::vector<Entry> entries;
  files::List(dir, pattern, entries);
  for (const Entry& e : entries) {
    std::string path = files::Join(dir, e.name);
    if (e.kind == Kind::file) {
      Delete(path);
    } else if (e.kind == Kind::folder) {
      // The pattern selects only at the top level: with "*.bak", a folder "old.bak" loses its
      // whole contents. The result is not needed, since rmdir fails when anything is left. That
      // failure also ends this level, and later entries stay.
      DeleteMatching(path, "*.*");
      if (::rmdir(path.c_str()) != 0) return false;
    }
    // Links and special files stay: the walk never goes through or removes a link.
  }
  return true;
}

}  // namespace

bool FichierExiste(const std::string& chemin) { return !chemin.empty() && base::FileExists(chemin); }
bool DossierExiste(const std::string& chemin) { return !chemin.empty() && base::FolderExists(chemin); }

bool CreerDossier(const std::string& chemin) {
  if (DossierExiste(chemin)) return true;
  std::string real = files::Real(chemin);
  return !real.empty() && ::mkdir(real.c_str(), 0777) == 0;
}

bool CreerDossiers(const std::string& chemin) {
  if (chemin.empty()) return false;
  // The folder alone is tried first, so the climb starts only when that fails. For "a\b\c" with
  // only "a" present, the call for "a\b" creates that level, then "c" is tried again.
  if (DossierExiste(chemin) || CreerDossier(chemin)) return true;
  std::string parent = Parent(chemin);
  if (parent.empty()) return false;
  if (CreerDossiers(parent) && CreerDossier(chemin)) return true;
  AfficherMessage(kTexteDossierImpossible, msgbox::MB_OK, base::NormalizeSeparators(chemin));
  return false;
}

void SupprimerFichier(const std::string& chemin) {
  if (!chemin.empty()) Delete(files::Real(chemin));
}

void SupprimerDossier(const std::string& dossier, const std::string& motif) {
  std::string real = files::Real(dossier);
  if (real.empty() || !files::IsFolderNoFollow(real)) return;
  DeleteMatching(real, motif);
  // An empty pattern also lists everything but keeps the folder. The rmdir fails silently when a
  // link or another remaining entry still holds the folder.
  if (base::IEqualsAscii(motif, "*.*")) ::rmdir(real.c_str());
}

void SupprimerFichiersDossier(const std::string& dossier) {
  std::string real = files::Real(dossier);
  if (real.empty() || !files::IsFolderNoFollow(real)) return;
  std::vector<Entry> entries;
  files::List(real, "", entries);
  for (const Entry& e : entries)
    if (e.kind == Kind::file) Delete(files::Join(real, e.name));
}

bool CopierFichier(const std::string& source, const std::string& cible, bool ecraser) {
  std::string from = files::Real(source), to = files::Real(cible);
  // Tested before the source is touched, so a kept target gives true even when the source is
  // missing.
  if (!ecraser && FichierExiste(cible)) return true;
  if (!from.empty() && !to.empty() && CopyOnce(from, to)) return true;
  SupprimerFichier(cible);
  if (!from.empty() && !to.empty() && CopyOnce(from, to)) return true;
  AfficherMessage(kTexteCopieImpossible, msgbox::MB_OK, base::NormalizeSeparators(cible));
  return false;
}

bool CopierDossier(const std::string& source, const std::string& cible) {
  std::string from = files::Real(source);
  // An existing target folder is merged into: files of the same name are replaced and the others
  // stay.
  if (!DossierExiste(source) || !CreerDossiers(cible)) return false;
  std::string to = files::Real(cible);
  std::vector<Entry> entries;
  if (!files::List(from, "", entries)) return false;
  for (const Entry& e : entries) {
    std::string s = files::Join(from, e.name), t = files::Join(to, e.name);
    // Links and special files meet neither condition and are passed over without failing the copy.
    if (e.kind == Kind::folder && !CopierDossier(s, t)) return false;
    if (e.kind == Kind::file && !CopierFichier(s, t, true)) return false;
  }
  return true;
}

bool CopierFichiersDossier(const std::string& source, const std::string& cible, const std::string& motif) {
  if (!DossierExiste(source) || !CreerDossiers(cible)) return false;
  std::string from = files::Real(source), to = files::Real(cible);
  std::vector<Entry> entries;
  files::List(from, motif.empty() ? "*.*" : motif, entries);
  bool any = false;
  for (const Entry& e : entries) {
    // A matching sub-folder is not copied and does not count as a match, so a pattern that finds
    // only folders gives false.
    if (e.kind != Kind::file) continue;
    any = true;
    if (!CopierFichier(files::Join(from, e.name), files::Join(to, e.name), true)) return false;
  }
  return any;
}

uint32_t GetEspaceLibre(const std::string& chemin) {
  if (chemin.size() >= 2 && IsSeparator(chemin[0]) && IsSeparator(chemin[1])) return 0;  // UNC
  std::string p = files::Real(chemin.empty() ? std::string(".") : chemin);
  // The nearest folder of the path that exists.
  while (!p.empty() && !base::FolderExists(p)) {
    // "/data/x/y" is tried as "/data/x", "/data" and "/". A relative path without a separator left
    // becomes empty and ends the search.
    size_t pos = p.find_last_of('/');
    if (pos == std::string::npos) p.clear();
    else p = pos == 0 ? "/" : p.substr(0, pos);
  }
  if (p.empty()) return 0;
  struct statvfs vs;
  if (::statvfs(p.c_str(), &vs) != 0) return 0;
  // Block count times block size may exceed 64 bits, so the product is formed in 128 and capped.
  // f_bavail leaves out blocks reserved for the superuser.
  unsigned __int128 bytes = (unsigned __int128)vs.f_bavail * vs.f_frsize;
  return KiloOctetsSatures(bytes > UINT64_MAX ? UINT64_MAX : uint64_t(bytes));
}

uint32_t KiloOctetsSatures(uint64_t octets) {
  // Rounded down: 1023 bytes give 0. 5 TiB would be 5368709120 KB, which does not fit, so
  // 0xFFFFFFFF is returned.
  uint64_t kb = octets / 1024;
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(kb);
}

namespace {

// T must be exactly the type the conversion reads, unsigned for "u" and long for "ld", because
// snprintf cannot check it.
template <typename T>
std::string Formater(const char* conversion, T valeur, int chiffres) {
  // The width comes from the caller, never from data; held so that no call can ask for megabytes.
  chiffres = std::clamp(chiffres, -255, 255);
  // For the value 42, a width of 5 gives "%05u" and "00042", 12 gives "%12u" with ten blanks in
  // front, and -5 gives "%-5u" with three blanks behind. A width of 0 gives plain "42".
  std::string spec = chiffres >= 10 || chiffres < 0 ? "%" + std::to_string(chiffres) + conversion
                                                   : "%0" + std::to_string(chiffres) + conversion;
  // Holds the widest field of 255 and the terminator. The clamp below turns an error (-1) into an
  // empty string.
  char buf[300];
  int n = std::snprintf(buf, sizeof buf, spec.c_str(), valeur);
  return std::string(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
}

}  // namespace

std::string FormaterNombre(uint16_t valeur, int chiffres) { return Formater("u", unsigned(valeur), chiffres); }
// The sign counts in the width: -7 with 4 gives "-007".
std::string FormaterNombreLong(int32_t valeur, int chiffres) { return Formater("ld", long(valeur), chiffres); }
