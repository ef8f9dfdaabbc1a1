#include "shell/cmdline/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/base/Path.h"
#include "screens/msgbox/Information.h"

std::atomic<uint8_t> ModeTrace{0};

namespace {

std::mutex g_mutex;
FILE* g_trace = nullptr;

void FermerSansVerrou() {
  if (g_trace) std::fclose(g_trace);
  g_trace = nullptr;
}

// Appending to a regular file of our own choosing only: a link planted at the name (the state
// folder may be shared) must not send the diagnostics, or the truncation of nothing, elsewhere.
FILE* OuvrirAjout(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "a");
  if (!f) ::close(fd);
  return f;
}

}  // namespace

std::string CheminTrace() { return base::StateDir() + "TRACE.OUT"; }

bool OuvrirTrace(const std::string& chemin) {
  if (!ModeTrace) return false;
  bool ouvert = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    FermerSansVerrou();
    g_trace = OuvrirAjout(chemin);
    if (g_trace) {
      std::fputs("\n\nNouvelle session\n", g_trace);
      std::fflush(g_trace);
      ouvert = true;
    }
  }
  // Shown outside the lock: a box runs a loop, and what it does may trace.
  if (!ouvert) MessageInfoTexte("Impossible d'ecrire le fichier trace", 0, 0, 1);
  return ouvert;
}

void EcrireTrace(const char* format, ...) {
  if (!ModeTrace || !format) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g_trace, format, args);
  va_end(args);
  std::fflush(g_trace);
}

void EcrireTraceTexte(const std::string& texte) { EcrireTrace("%s", texte.c_str()); }

void FermerTrace() {
  std::lock_guard<std::mutex> lock(g_mutex);
  FermerSansVerrou();
}

bool IsTraceOuverte() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_trace != nullptr;
}
