/*
 * Turns a folder tree into one stream of records, rebuilds the tree from such a stream, and
 * empties folders. Packing recurses over paths in PackFolder, while Deballer loops over the
 * records with a stack of open folder descriptors, so each name is applied to a folder already
 * opened. The descriptor, the buffer and the last read count are members shared by these steps, so
 * one object can run only one operation at a time. Read and write errors travel as FileException
 * and become return codes in Empaqueter and Deballer.
 */
#include "coursedata/files/FolderPacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "coursedata/files/Listing.h"
#include "platform/base/Bytes.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

namespace {

constexpr size_t kMaxProfondeur = 256;  // nesting of 'R' records one unpacking accepts

// Reads up to `n` bytes, retrying short reads; the count read (less only at the end).
size_t ReadFull(int fd, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd, static_cast<char*>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    // Errors throw, so a count below n can only mean the end of the file. Callers rely on this to
    // recognise a cut pack or a source that shrank.
    if (r < 0) base::FileException::ThrowErrno(errno, {});
    if (r == 0) break;
    done += size_t(r);
  }
  return done;
}

void WriteFull(int fd, const void* buf, size_t n) {
  for (size_t done = 0; done < n;) {
    ssize_t w = ::write(fd, static_cast<const char*>(buf) + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno and is reported as a full disk; retrying it could
    // loop forever.
    if (w <= 0) base::FileException::ThrowErrno(w < 0 ? errno : ENOSPC, {});
    done += size_t(w);
  }
}

// Open folder descriptors of an unpacking, closed whatever happens.
struct FolderStack {
  // The first element is the target folder and the last is the current one. A descriptor closed
  // earlier must also be popped, or it would be closed twice.
  std::vector<int> fds;
  ~FolderStack() {
    for (int fd : fds) ::close(fd);
  }
};

struct Fd {
  // Owns the descriptor; -1 from a failed open is allowed and not closed. An object must not be
  // copied, since both copies would close the same number.
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FolderPacker::FolderPacker() {
  try {
    // Running out of memory does not escape the constructor. The flag remembers it, and Empaqueter
    // and Deballer return a code before touching any file.
    m_tampon.resize(size_t(m_nTailleTampon));
    m_bTampon = true;
  } catch (const std::bad_alloc&) {
    m_bTampon = false;
  }
}

FolderPacker::~FolderPacker() {
  if (m_fichier >= 0) ::close(m_fichier);
}

void FolderPacker::Put(const void* data, size_t n) { WriteFull(m_fichier, data, n); }

void FolderPacker::EcrireSignature() { Put("SF", 2); }

int FolderPacker::VerifierSignature() {
  char sig[2];
  // The read moves the position past the magic, so the first record follows directly. The count is
  // tested before the bytes, which a file shorter than two would leave unset.
  m_nDernierLu = long(ReadFull(m_fichier, sig, 2));
  return m_nDernierLu == 2 && sig[0] == 'S' && sig[1] == 'F' ? 0 : 2;
}

int FolderPacker::Empaqueter(const std::string& dossier, const std::string& fichier) {
  if (!m_bTampon) return kPackSansTampon;
  std::string real = files::Real(dossier);
  if (real.empty() || !base::FolderExists(real)) return kPackDossierAbsent;
  std::string pack = files::Real(fichier);
  if (pack.empty()) return kPackErreurFichier;
  // Beside the pack, so that the rename stays within one file system and replaces an older pack in
  // a single step.
  std::string tmp = pack + ".vlstmp" + std::to_string(::getpid());
  m_fichier = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (m_fichier < 0) return kPackErreurFichier;
  struct stat st;
  ::fstat(m_fichier, &st);
  // The temporary file may lie inside the folder being packed. Device and inode identify it
  // whatever path the walk reaches it by.
  m_packDev = st.st_dev;
  m_packIno = st.st_ino;
  int rc;
  try {
    EcrireSignature();
    rc = PackFolder(real);
    // On disk before the rename gives it the final name.
    if (rc == kPackOk && ::fsync(m_fichier) != 0) rc = kPackErreurFichier;
  } catch (const base::FileException&) {
    rc = kPackErreurFichier;
  }
  // Closing may still report a write error, so it comes before the rename. The descriptor is then
  // reset so that the destructor does not close it again.
  if (::close(m_fichier) != 0) rc = kPackErreurFichier;
  m_fichier = -1;
  if (rc == kPackOk && ::rename(tmp.c_str(), pack.c_str()) != 0) rc = kPackErreurFichier;
  if (rc != kPackOk) ::unlink(tmp.c_str());
  return rc;
}

int FolderPacker::PackFolder(const std::string& real) {
  // Each 'R' is balanced by an 'r' after the sub-folder's own records. A folder with "a.txt" of 3
  // bytes and an empty "x" gives F, 6, "a.txt" and zero, 3, the data, then R, 2, "x" and zero, r.
  // An error leaves the sequence unfinished, which is harmless because Empaqueter then deletes the
  // temporary file.
  std::vector<files::Entry> entries;
  // A folder that cannot be listed would silently be missing from the pack.
  if (!files::List(real, "", entries)) return kPackErreurFichier;
  for (const files::Entry& e : entries) {
    std::string path = files::Join(real, e.name);
    base::ByteWriter head;
    head.U8(e.kind == files::Kind::folder ? 'R' : 'F');
    head.U16(uint16_t(e.name.size() + 1));
    head.Raw(e.name.c_str(), e.name.size() + 1);
    if (e.kind == files::Kind::folder) {
      Put(head.Data().data(), head.Data().size());
      if (int rc = PackFolder(path); rc != kPackOk) return rc;
      Put("r", 1);
    } else if (e.kind == files::Kind::file) {
      Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      // The entry may have changed since the listing, so the opened file is checked again. A link
      // put in its place makes the open fail, and with it the pack.
      if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return kPackErreurFichier;
      if (st.st_dev == m_packDev && st.st_ino == m_packIno) continue;  // the pack being written
      if (uint64_t(st.st_size) > 0xFFFFFFFFu) return kPackErreurFichier;  // the length is 32 bits
      head.U32(uint32_t(st.st_size));
      // The header goes out only once size and identity are known, so a skipped file leaves no
      // trace in the stream.
      Put(head.Data().data(), head.Data().size());
      // 40000 bytes go in pieces of 16384, 16384 and 7232. The length is already written, so
      // exactly that many bytes must follow: what the file gains meanwhile is left out.
      for (uint64_t left = uint64_t(st.st_size); left > 0;) {
        size_t piece = size_t(std::min<uint64_t>(left, uint64_t(m_nTailleTampon)));
        m_nDernierLu = long(ReadFull(in.fd, m_tampon.data(), piece));
        if (size_t(m_nDernierLu) != piece) return kPackErreurFichier;  // the file shrank meanwhile
        Put(m_tampon.data(), piece);
        left -= piece;
      }
    }
    // Links and special files are left out.
  }
  return kPackOk;
}

int FolderPacker::Deballer(const std::string& fichier, const std::string& cible) {
  // Deballer has no separate code for a missing buffer and shares the one for an unknown record.
  if (!m_bTampon) return kDeballerTypeInconnu;
  if (fichier.empty() || !base::FileExists(fichier)) return kDeballerFichierAbsent;
  m_fichier = ::open(files::Real(fichier).c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fichier < 0) return kDeballerErreurFichier;
  // Holds a reference to the member, so every return below closes the pack and leaves m_fichier at
  // -1.
  struct Closer {
    int& fd;
    ~Closer() {
      ::close(fd);
      fd = -1;
    }
  } closer{m_fichier};

  try {
    // Checked before the target is created, so a file that is no pack leaves no folder behind.
    if (VerifierSignature() != 0) return kDeballerEndommage;
    std::string target = files::Real(cible);
    if (target.empty() || !base::MakeFolders(target)) return kDeballerErreurFichier;
    FolderStack stack;
    // The target itself may be a link to a folder; the sub-folders opened further down may not.
    int top = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return kDeballerErreurFichier;
    stack.fds.push_back(top);

    // Reads exactly n bytes into the buffer; false when the pack ends first.
    auto take = [&](size_t n) {
      // Callers must keep n within the buffer. After a failure m_nDernierLu still tells how many
      // bytes did arrive.
      m_nDernierLu = long(ReadFull(m_fichier, m_tampon.data(), n));
      return size_t(m_nDernierLu) == n;
    };
    // Reads a record's name; an empty string when it is damaged or not a plain name.
    auto name = [&]() -> std::string {
      if (!take(2)) return {};
      size_t n = base::GetU16(m_tampon.data());
      // The length includes the terminator, so "x" is stored with 2. A length of 1 would be an
      // empty name and ends as damaged too.
      if (n == 0 || n > size_t(m_nTailleTampon) || !take(n)) return {};
      std::string s(reinterpret_cast<const char*>(m_tampon.data()), n - 1);  // last byte: terminator
      return base::IsPlainFileName(s) ? s : std::string();
    };

    for (;;) {
      uint8_t kind;
      // The pack may end only between two records. An end inside one makes take fail and counts as
      // damage.
      if (ReadFull(m_fichier, &kind, 1) == 0) return kDeballerOk;
      int cur = stack.fds.back();
      if (kind == 'F') {
        std::string n = name();
        if (n.empty()) return kDeballerEndommage;
        struct stat st;
        if (::fstatat(cur, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
          if (S_ISDIR(st.st_mode)) return kDeballerErreurFichier;
          if (S_ISLNK(st.st_mode)) ::unlinkat(cur, n.c_str(), 0);  // replace the link, not its target
        }
        // An existing regular file is emptied and written in place, keeping its mode. If a link is
        // still there after the removal above, the open fails.
        Fd out(::openat(cur, n.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.fd < 0) return kDeballerErreurFichier;
        if (!take(4)) return kDeballerEndommage;
        for (uint32_t left = base::GetU32(m_tampon.data()); left > 0;) {
          size_t piece = std::min<size_t>(left, size_t(m_nTailleTampon));
          if (!take(piece)) {
            // What could be read is still written, so a cut pack yields the beginning of its last
            // file.
            WriteFull(out.fd, m_tampon.data(), size_t(m_nDernierLu));
            return kDeballerEndommage;
          }
          WriteFull(out.fd, m_tampon.data(), piece);
          left -= uint32_t(piece);
        }
      } else if (kind == 'R') {
        std::string n = name();
        if (n.empty()) return kDeballerEndommage;
        // The stack also counts the target, so 256 nested folders are accepted and the next is
        // refused. Each level holds a descriptor open.
        if (stack.fds.size() > kMaxProfondeur) return kDeballerErreurFichier;
        // An existing folder is reused and merged into. EEXIST also covers a file or a link of
        // that name, which the following openat refuses.
        if (::mkdirat(cur, n.c_str(), 0777) != 0 && errno != EEXIST) return kDeballerErreurFichier;
        int sub = ::openat(cur, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) return kDeballerErreurFichier;
        stack.fds.push_back(sub);
      } else if (kind == 'r') {
        if (stack.fds.size() == 1) return kDeballerEndommage;  // would leave the target
        ::close(stack.fds.back());
        stack.fds.pop_back();
      } else {
        return kDeballerTypeInconnu;
      }
    }
  } catch (const base::FileException&) {
    return kDeballerErreurFichier;
  }
}

int FolderPacker::ViderDossier(const std::string& dossier) {
  std::string real = files::Real(dossier);
  if (real.empty() || !files::IsFolderNoFollow(real)) return kViderDossierAbsent;
  std::vector<files::Entry> entries;
  if (!files::List(real, "", entries)) return kViderOk;
  for (const files::Entry& e : entries) {
    std::string path = files::Join(real, e.name);
    if (e.kind == files::Kind::folder) {
      // Goes through the public method, so each level is tested again for being a real folder
      // before anything in it is deleted.
      if (int rc = ViderDossier(path); rc != kViderOk) return rc;
      // Fails when the sub-folder still holds a link or special file, and ends the whole run with
      // its code.
      if (::rmdir(path.c_str()) != 0) return kViderSousDossier;
    } else if (e.kind == files::Kind::file) {
      if (::unlink(path.c_str()) != 0) {
        ::chmod(path.c_str(), 0600);
        if (::unlink(path.c_str()) != 0) return kViderFichier;
      }
    }
    // Links stay, and so does whatever they point to.
  }
  return kViderOk;
}
