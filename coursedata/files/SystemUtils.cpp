/*
 * Identifies drives, estimates processor speed, pumps messages while waiting, and adapts text and
 * RTF to language and screen. What depends on the host, such as the message queue, wave devices,
 * video drivers, double-byte support and resolution, comes from one set of hooks. Functions take a
 * copy of it and work on that copy, so hooks set later take effect at the next call. The timed
 * waits read base::clock(), and the wave waits pause through AttendreMs so that messages keep
 * flowing.
 */
#include "coursedata/files/SystemUtils.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "coursedata/files/Listing.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/Mounts.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

namespace {

// Held only while the hooks are copied, never while one runs, so a hook may call back into these
// functions.
std::mutex gHooksMutex;
SystemHooks gHooks;

constexpr int kLangueArabe = 2, kLangueChinois = 9, kLangueHebreu = 20, kLangueJaponais = 24, kLangueCoreen = 25;

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool DeviceRemovable(const std::string& source) {
  // Network and virtual file systems have a source that is no device node and are never removable.
  if (source.compare(0, 5, "/dev/") != 0) return false;
  std::error_code ec;
  std::filesystem::path dev = std::filesystem::canonical(source, ec);
  if (ec) return false;
  std::filesystem::path sys = std::filesystem::canonical("/sys/class/block" / dev.filename(), ec);
  if (ec) return false;
  // The "removable" file belongs to the whole disk. For a partition such as sdb1, the resolved
  // sysfs folder lies inside that of sdb, so its parent is read.
  if (std::filesystem::exists(sys / "partition")) sys = sys.parent_path();
  std::ifstream f(sys / "removable");
  int v = 0;
  return (f >> v) && v == 1;
}

// The nearest existing folder of a real path.
std::string ExistingFolder(std::string p) {
  while (!p.empty() && !base::FolderExists(p)) {
    size_t pos = p.find_last_of('/');
    p = pos == std::string::npos ? std::string() : pos == 0 ? std::string("/") : p.substr(0, pos);
  }
  return p;
}

void Trace(const SystemHooks& h, const std::string& s) {
  if (h.trace) h.trace(s);
}

bool AttendreWave(bool entree, int64_t delaiMs, int rate, int bytesPerSample) {
  SystemHooks h = GetSystemHooks();
  // Without the matching flag there is no wait and the device counts as ready.
  if (!(entree ? h.attendreWaveIn : h.attendreWaveOut)) return true;
  Trace(h, entree ? "AttenteWavIn: " : "AttenteWavOut: ");
  int64_t deadline = base::clock().NowMs() + delaiMs;
  for (;;) {
    // Tested before the time is, so even a delay of 0 gets one try, and the last pause is followed
    // by a final one.
    if (!h.formatWaveDisponible || h.formatWaveDisponible(entree, rate, bytesPerSample)) {
      Trace(h, " => OK!\n");
      return true;
    }
    int64_t left = std::max<int64_t>(0, deadline - base::clock().NowMs());
    Trace(h, "(" + std::to_string(left) + ")");
    if (left <= 0) {
      Trace(h, " => failed !\n");
      return false;
    }
    // A delay of 250 ms is split into pauses of 100, 100 and 50, with a new test after each.
    AttendreMs(std::min<int64_t>(100, left));
  }
}

}  // namespace

void SetSystemHooks(const SystemHooks& hooks) {
  std::lock_guard<std::mutex> lock(gHooksMutex);
  gHooks = hooks;
}

SystemHooks GetSystemHooks() {
  std::lock_guard<std::mutex> lock(gHooksMutex);
  return gHooks;
}

int TypeLecteurDeMontage(const std::string& typeFs, bool amovible, char lettre) {
  if (typeFs.empty()) return kLecteurInconnu;
  static const char* const cd[] = {"iso9660", "udf"};
  static const char* const reseau[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                       "glusterfs", "fuse.sshfs", "fuse.glusterfs", "davfs", "fuse.davfs2"};
  // The file system type goes before the removable flag, so a disc in a removable drive is still
  // reported as a CD.
  for (const char* t : cd)
    if (typeFs == t) return kLecteurCdRom;
  for (const char* t : reseau)
    if (typeFs == t) return kLecteurReseau;
  if (amovible) {
    char l = char(std::toupper((unsigned char)lettre));
    // Only the letter tells a diskette from other removable media; without a letter the answer is
    // the general one.
    return l == 'A' || l == 'B' ? kLecteurDisquette : kLecteurAmovible;
  }
  return kLecteurFixe;
}

int GetTypeLecteur(const std::string& chemin, uint64_t* octetsLibres) {
  // Set first, so that every early return leaves a defined value.
  if (octetsLibres) *octetsLibres = 0;
  if (chemin.size() >= 2 && IsPathSeparator(chemin[0]) && IsPathSeparator(chemin[1])) return kLecteurReseau;
  char lettre = 0;
  if (chemin.size() >= 2 && chemin[1] == ':') {
    lettre = char(std::toupper((unsigned char)chemin[0]));
    if (lettre < 'A' || lettre > 'Z') return kLecteurInconnu;
  }
  std::string folder = ExistingFolder(files::Real(chemin.empty() ? std::string(".") : chemin));
  if (folder.empty()) return kLecteurInconnu;
  std::error_code ec;
  // A link may lead to another file system, so the mount is looked up for the path with all links
  // resolved.
  std::string canon = std::filesystem::canonical(folder, ec).string();
  base::Mount m;
  if (ec || !base::FindMount(canon, m)) return kLecteurInconnu;
  if (octetsLibres) {
    struct statvfs vs;
    if (::statvfs(canon.c_str(), &vs) == 0) *octetsLibres = uint64_t(vs.f_bavail) * vs.f_frsize;
  }
  return TypeLecteurDeMontage(m.type, DeviceRemovable(m.source), lettre);
}

int EstimerVitesseProcesseur() {
  auto calcul = [](int pas) {
    // volatile keeps the compiler from removing a loop whose result nobody uses.
    volatile unsigned x = 1;
    for (int i = 0; i < pas; ++i) x = x * 3u + unsigned(i);
    return x;
  };
  // The figure counts in ticks of one millisecond of processor time, the coarse clock the figure
  // was made for; a finer clock would count nothing in one tick.
  const std::clock_t tick = std::max<std::clock_t>(1, CLOCKS_PER_SEC / 1000);
  std::clock_t c0 = std::clock();
  // Waits for a tick to pass, so that the count below starts near the beginning of one and not in
  // its middle.
  while (std::clock() - c0 < tick) {
  }
  std::clock_t c1 = std::clock();
  long n = 0;
  while (std::clock() - c1 < tick && n < 100000000) {
    calcul(50);
    ++n;
  }
  std::clock_t start = std::clock();
  // If one tick held n = 1000 runs of 50 steps, these 50000 runs of 70 steps take about 70 ticks,
  // and the result is 500000 / 70 = 7142.
  for (long i = 0; i < n * 50; ++i) calcul(70);
  long t = long((std::clock() - start) / tick);
  return int(n * 500 / std::max(1L, t));  // a run faster than one tick would divide by zero
}

void ListerPilotesVideo(std::vector<std::string>* listBox, std::vector<std::string>* noms) {
  if (listBox) listBox->clear();
  if (noms) noms->clear();
  SystemHooks h = GetSystemHooks();
  std::vector<PiloteVideo> devices =
      h.pilotesVideo ? h.pilotesVideo() : std::vector<PiloteVideo>{{"ActiveMovie video (FFmpeg)", "ActiveMovie"}};
  for (const PiloteVideo& d : devices) {
    // The displayed name decides, without regard to case, and then replaces the driver's own name.
    // Both lists are filled in step, so an index in one fits the other.
    bool activeMovie = base::UpperAscii(d.nomAffiche).find("ACTIVEMOVIE") != std::string::npos;
    if (listBox) listBox->push_back(d.nomAffiche);
    if (noms) noms->push_back(activeMovie ? "ActiveMovie" : d.nom);
  }
}

void TraiterMessages(uint32_t fenetre) {
  SystemHooks h = GetSystemHooks();
  if (!h.messages) return;
  std::vector<QueuedMessage> later;
  QueuedMessage m;
  // The limit of 11 returns control to the caller even when messages keep arriving.
  for (int i = 0; i < 11 && h.messages->TakeNext(m); ++i) {
    if (m.message == kWmQuit) {
      // Put back for the main loop, which must see it to end the program.
      h.messages->Repost(m);
      break;
    }
    // Repaints are dispatched even for the waiting window, so it stays drawn; its other messages
    // wait. With 0 no window is held back.
    if (fenetre != 0 && m.fenetre == fenetre && !h.messages->IsRepaint(m)) {
      // The waiting window's timers tick again after the wait: held, their ticks would pile up
      // in front of the paints and the input, and the screen would stop during a long wait.
      if (m.message != kWmTimer) later.push_back(m);
    } else {
      h.messages->Dispatch(m);
    }
  }
  // Posted again only now, so that the pumping does not take them a second time.
  for (const QueuedMessage& l : later) h.messages->Repost(l);
}

void AttendreMs(int64_t ms) {
  SystemHooks h = GetSystemHooks();
  base::Clock& clock = base::clock();
  int64_t deadline = clock.NowMs() + std::max<int64_t>(0, ms);
  for (;;) {
    QueuedMessage m;
    // At most 100 messages a round, so a busy queue cannot keep the deadline from being checked. A
    // wait of 0 still pumps one round.
    for (int i = 0; h.messages && i < 100 && h.messages->TakeNext(m); ++i) {
      // Timer messages are dropped here for every window.
      if (m.message == kWmTimer) continue;
      if (m.message == kWmQuit) {
        h.messages->Repost(m);
        // A quit request ends the wait before its time.
        return;
      }
      h.messages->Dispatch(m);
    }
    int64_t left = deadline - clock.NowMs();
    if (left <= 0) return;
    // Sleeps at most 10 ms at once, so that new messages are not left waiting for the whole delay.
    clock.SleepMs(std::min<int64_t>(left, 10));
  }
}

bool AttendreWaveOut(int64_t delaiMs, int echantillons, int octets) {
  return AttendreWave(false, delaiMs, echantillons, octets);
}
bool AttendreWaveIn(int64_t delaiMs, int echantillons, int octets) {
  return AttendreWave(true, delaiMs, echantillons, octets);
}

bool IsLangueSupportee(int langue) {
  SystemHooks h = GetSystemHooks();
  // These languages need double-byte support and the two below need right-to-left support; any
  // other number is accepted.
  if (langue == kLangueChinois || langue == kLangueJaponais || langue == kLangueCoreen) return h.dbcsActif;
  if (langue == kLangueArabe || langue == kLangueHebreu) return h.supportDroiteAGauche;
  return true;
}

void CompleterFinDBCS(std::string& texte) { CompleterFinDBCS(texte, TheResourceStrings().GetCodePage()); }

void CompleterFinDBCS(std::string& texte, unsigned codePage) {
  if (!GetSystemHooks().dbcsActif || !base::IsDoubleByteCodePage(codePage)) return;
  // Walked from the start: a trail byte may look like a lead byte, only the walk knows.
  for (size_t i = 0; i < texte.size();) {
    if (base::IsLeadByte(codePage, uint8_t(texte[i]))) {
      // In code page 932 the bytes 41 83 end on a lead byte and become 41 83 20. Without the
      // blank, a reader would take the terminator for the second half.
      if (i + 1 == texte.size()) {
        texte += ' ';
        return;
      }
      i += 2;
    } else {
      ++i;
    }
  }
}

void CompleterFinDBCSChaine(char* texte) {
  if (!texte || !*texte) return;
  std::string s = texte;
  CompleterFinDBCS(s);
  // The text can grow by one byte, so the caller's buffer must have room for one more than the
  // string and its terminator.
  std::memcpy(texte, s.c_str(), s.size() + 1);
}

std::string RetirerMnemonique(const std::string& texte) {
  return RetirerMnemonique(texte, TheResourceStrings().GetLangue(), TheResourceStrings().GetCodePage());
}

std::string RetirerMnemonique(const std::string& texte, int langue, unsigned codePage) {
  std::vector<std::string> c;  // characters (a double-byte character is one)
  for (size_t i = 0; i < texte.size();) {
    // At least one byte forward, so the loop ends whatever NextCharPos answers.
    size_t next = std::max(i + 1, base::NextCharPos(codePage, texte, i));
    c.push_back(texte.substr(i, next - i));
    i = next;
  }
  auto latin = [&](size_t k) { return k < c.size() && c[k].size() == 1 && IsLatin((unsigned char)c[k][0]); };
  bool sansLatin = false;
  // In Chinese text the letter after '&' may be only a shortcut. If no Latin letter stands
  // elsewhere, it is dropped with the sign; "Word &F" has others and keeps its F.
  if (langue == kLangueChinois) {
    sansLatin = true;
    for (size_t k = 0; k < c.size(); ++k) {
      if (c[k] == "&") ++k;
      else if (latin(k)) sansLatin = false;
    }
  }
  std::string out;
  for (size_t k = 0; k < c.size(); ++k) {
    // A shortcut in brackets goes as a whole in every language: "Open(&O)" becomes "Open".
    if (c[k] == "(" && k + 3 < c.size() && c[k + 1] == "&" && latin(k + 2) && c[k + 3] == ")") {
      k += 3;
    } else if (c[k] == "&") {
      // "&File" gives "File" and "&&" gives "&". Stepping over the next character keeps the second
      // sign from being read as a new mark, and a sign at the very end disappears.
      if (k + 1 < c.size() && !sansLatin) out += c[k + 1];
      ++k;
    } else {
      out += c[k];
    }
  }
  return out;
}

std::string RetirerMnemoniqueTexte(unsigned numero) { return RetirerMnemonique(ChargerChaine(numero)); }
std::string AjouterPoints(const std::string& texte) { return texte + " ..."; }
std::string AjouterPointsTexte(unsigned numero) { return ChargerChaine(numero) + " ..."; }

// Multiplies the numbers of \tx, \fs and \li by 96 / dpi in place and returns the new length. At
// 120 dpi "\fs24" becomes "\fs19" (19.2 cut down); at 72 dpi it becomes "\fs32". Negative values
// are not touched, since a minus sign is not a digit.
size_t RedimensionnerRtf(uint8_t* buffer, size_t count, size_t capacity, int dpi) {
  if (dpi <= 0 || dpi == 96 || !buffer) return count;
  auto digit = [&](size_t k) { return k < count && buffer[k] >= '0' && buffer[k] <= '9'; };
  for (size_t i = 0; i + 3 < count; ++i) {
    if (buffer[i] != '\\') continue;
    if (buffer[i + 1] == '\\') {  // an escaped backslash, not a control word
      ++i;
      continue;
    }
    bool word = (buffer[i + 1] == 't' && buffer[i + 2] == 'x') || (buffer[i + 1] == 'f' && buffer[i + 2] == 's') ||
                (buffer[i + 1] == 'l' && buffer[i + 2] == 'i');
    if (!word || !digit(i + 3)) continue;
    size_t start = i + 3, end = start;
    while (digit(end)) ++end;
    size_t len = end - start;
    // Longer numbers are left as they are, so the product below stays well within long long.
    if (len > 9) {
      i = end - 1;
      continue;
    }
    long long v = std::atoll(std::string(reinterpret_cast<char*>(buffer + start), len).c_str());
    if (v == 0) {
      i = end - 1;
      continue;
    }
    std::string nv = std::to_string(v * 96 / dpi);
    size_t newCount = count - len + nv.size();
    // A number that would no longer fit is left unscaled, and the rest of the text is still
    // processed.
    if (newCount > capacity) {
      i = end - 1;
      continue;
    }
    // The tail moves first, or a longer number would overwrite its beginning. memmove is needed
    // because the two ranges overlap.
    std::memmove(buffer + start + nv.size(), buffer + end, count - end);
    std::memcpy(buffer + start, nv.data(), nv.size());
    count = newCount;
    // On the last new digit, so that the loop's step continues after the number and does not scale
    // it twice.
    i = start + nv.size() - 1;
  }
  return count;
}

// Returns 0 in every case; a failure shows only as a count of 0 in lu.
int LireRtfCallback(base::File& fichier, uint8_t* buffer, long taille, long* lu) {
  if (lu) *lu = 0;
  if (!buffer || taille <= 0 || !lu) return 0;
  int dpi = GetSystemHooks().pointsParPouceVertical;
  // Below 96 dots per inch numbers grow (at most by half): read only half, leaving the room.
  size_t want = dpi > 0 && dpi < 96 ? std::max<size_t>(1, size_t(taille) / 2) : size_t(taille);
  size_t n = 0;
  try {
    n = fichier.Read(buffer, want);
    // A short read means the end of the file, so no word continues after it.
    if (dpi > 0 && dpi != 96 && n == want) {
      // Give a control word cut by the end of the read back to the file.
      size_t from = n > 16 ? n - 16 : 0;
      for (size_t p = n; p-- > from;) {
        if (buffer[p] != '\\') {
          // A blank or other sign after the last word shows that it is complete, and nothing needs
          // to go back.
          if (!std::isalnum(buffer[p])) break;
          continue;
        }
        // Backslashes in pairs are escaped text; only an odd run ends with one that opens a
        // control word.
        size_t run = 0;
        while (run <= p && buffer[p - run] == '\\') ++run;
        // A read ending in "\fs2" goes back 4 bytes, and the next one starts with "\fs24";
        // otherwise "2" would be scaled alone. A word at the very start is kept, since giving it
        // back would return 0 bytes and look like the end.
        if (run % 2 == 1 && p > 0) {
          fichier.Seek(-int64_t(n - p), base::File::current);
          n = p;
        }
        break;
      }
    }
  } catch (const base::FileException&) {
    return 0;
  }
  *lu = long(RedimensionnerRtf(buffer, n, size_t(taille), dpi));
  return 0;
}

std::string TexteDerniereErreur() {
  // Saved before anything else can change it, so the function must be called right after the
  // failing call.
  int e = errno;
  char buf[256];
  // The GNU form returns the address of the text, which may lie outside buf, so the result is used
  // and not the buffer.
  return std::string(strerror_r(e, buf, sizeof buf));
}
