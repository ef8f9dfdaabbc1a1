#pragma once
// Questions to the operating system and small text fixes: drive kinds, the video devices, message
// pumping during busy waits, waits for the wave devices, language support, completion of texts cut
// in half a double-byte character, menu mnemonics, rich-text rescaling, the last error's text.
//
// What these need of the window kit, the sound and video backends and the trace file comes through
// `SystemHooks`, which the shell installs at start-up (SetSystemHooks) and tests replace. Without
// hooks: no message is pumped, every wave format is available, the video list holds our one
// player, trace lines are dropped, the screen has 96 dots per inch.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/File.h"

// One message of the user-interface thread's queue, as the waits see it. `fenetre` is the
// window kit's handle of the window the message is addressed to (0 for a thread message).
struct QueuedMessage {
  uint32_t fenetre = 0;
  unsigned message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

constexpr unsigned kWmQuit = 0x0012;
constexpr unsigned kWmTimer = 0x0113;

// The calling thread's message queue (the window kit implements it).
class MessageQueueHook {
 public:
  virtual ~MessageQueueHook() = default;
  // Removes the next waiting message of the calling thread; false when none waits.
  virtual bool TakeNext(QueuedMessage& m) = 0;
  // Posts the message again at the end of the queue (WM_QUIT posts the quit again).
  virtual void Repost(const QueuedMessage& m) = 0;
  // Translates and dispatches it to its window.
  virtual void Dispatch(const QueuedMessage& m) = 0;
  // A window's request to repaint itself: no event of the window, so handled during a wait too.
  virtual bool IsRepaint(const QueuedMessage& m) const { (void)m; return false; }
};

// One video device: its friendly name (shown) and the device name the players choose by.
struct PiloteVideo {
  std::string nomAffiche;
  std::string nom;
};

struct SystemHooks {
  MessageQueueHook* messages = nullptr;
  // Wave mapper format query: mono PCM at `rate` samples per second, `bytesPerSample` bytes each.
  std::function<bool(bool entree, int rate, int bytesPerSample)> formatWaveDisponible;
  std::function<std::vector<PiloteVideo>()> pilotesVideo;
  std::function<void(const std::string&)> trace;  // the trace file
  int pointsParPouceVertical = 96;                 // LOGPIXELSY of the screen
  bool attendreWaveOut = false;                    // command-line flag "wait_out"
  bool attendreWaveIn = false;                     // command-line flag "wait_in"
  bool dbcsActif = true;                           // double-byte character sets available
  bool supportDroiteAGauche = false;               // right-to-left texts can be shown
};

void SetSystemHooks(const SystemHooks& hooks);
SystemHooks GetSystemHooks();

// Drive kinds.
enum TypeLecteur {
  kLecteurInconnu = 0,
  kLecteurDisquette = 1,
  kLecteurFixe = 2,
  kLecteurReseau = 3,
  kLecteurCdRom = 4,
  kLecteurAmovible = 5,
};

// The kind of a mount from its file-system type (as /proc/self/mountinfo names it), whether its
// device is removable, and the drive letter the path named (0 for none): ISO 9660 and UDF are
// CD-ROM, NFS, CIFS/SMB and network FUSE file systems network, a removable device removable (a
// floppy for A: and B:), RAM file systems and every other local file system fixed; "" unknown.
int TypeLecteurDeMontage(const std::string& typeFs, bool amovible, char lettre);
// The kind of the drive of `chemin`; `octetsLibres` (when given) gets the free bytes, 0 first.
// "\\server\share" is network (free bytes not measured); a drive letter that is not A-Z gives 0.
int GetTypeLecteur(const std::string& chemin, uint64_t* octetsLibres = nullptr);

// A relative speed figure of the processor.
int EstimerVitesseProcesseur();

// Empties both outputs, then lists the video devices: the list box gets the friendly names, the
// name list the device names ("ActiveMovie" for a friendly name that contains ACTIVEMOVIE).
void ListerPilotesVideo(std::vector<std::string>* listBox, std::vector<std::string>* noms);

// Handles at most 11 waiting messages of the thread: those for `fenetre` are posted again after
// the pumping (so they are handled after the wait), except its timer ticks, which are dropped, and
// its repaint requests, which are dispatched; others are dispatched; WM_QUIT stops and is posted
// again.
void TraiterMessages(uint32_t fenetre);
// Handles messages (timer messages are dropped) until `ms` milliseconds of base::clock() passed.
void AttendreMs(int64_t ms);
// Only with the flag "wait_out" ("wait_in"): asks the wave device for the format until it accepts
// or the time-out runs out, pumping messages 100 ms at a time; traces the attempt. True when the
// flag is off.
bool AttendreWaveOut(int64_t delaiMs, int echantillonsParSeconde, int octetsParEchantillon);
bool AttendreWaveIn(int64_t delaiMs, int echantillonsParSeconde, int octetsParEchantillon);

// Chinese (9), Japanese (24) and Korean (25) need double-byte support, Arabic (2) and Hebrew (20)
// right-to-left support; every other language is supported.
bool IsLangueSupportee(int langue);

// When the text's last character is a lead byte without its trail byte (in `codePage`, by default
// the interface language's), appends a blank so the text never ends in half a character.
void CompleterFinDBCS(std::string& texte);
void CompleterFinDBCS(std::string& texte, unsigned codePage);
// The same on a zero-terminated buffer with room for two more bytes.
void CompleterFinDBCSChaine(char* texte);

// Removes menu mnemonics: "(&X)" groups whole, '&' signs (keeping the letter after them, except
// in Chinese texts that hold no Latin letter). By default in the interface language.
std::string RetirerMnemonique(const std::string& texte);
std::string RetirerMnemonique(const std::string& texte, int langue, unsigned codePage);
std::string RetirerMnemoniqueTexte(unsigned numero);
std::string AjouterPoints(const std::string& texte);
std::string AjouterPointsTexte(unsigned numero);

// Rescales, in `count` bytes of RTF held in a buffer of `capacity` bytes, the numbers after \tx,
// \fs and \li by 96 / `dpi`; answers the new count. A number that would not fit is left alone.
size_t RedimensionnerRtf(uint8_t* buffer, size_t count, size_t capacity, int dpi);
// The rich-text reader's stream-in callback: reads up to `taille` bytes from `fichier`, rescaled
// for the screen's resolution. A control word cut by the end of the read is given back to the
// file (read again next time), so that every number is rescaled. Always answers 0.
int LireRtfCallback(base::File& fichier, uint8_t* buffer, long taille, long* lu);

// The system's message for the calling thread's last error (errno).
std::string TexteDerniereErreur();
