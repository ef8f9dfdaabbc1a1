/*
 * Routes each message through one process-wide sink pointer, looked up at every call, so a
 * replaced sink takes effect with the next message.
 */
#include "coursedata/base/MessageSink.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "coursedata/lang/ResourceStrings.h"

namespace {

std::atomic<MessageSink*> gSink{nullptr};
std::mutex gLogMutex;

}  // namespace

int StderrMessageSink::Afficher(unsigned idTexte, unsigned style, const std::optional<std::string>& complement) {
  std::string texte = ChargerChaine(idTexte);
  if (complement) texte += " " + *complement;
  // The lock covers both outputs, so messages from several threads stay whole and come in the same
  // order in each.
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::fprintf(stderr, "[%u] %s\n", idTexte, texte.c_str());
  if (const char* log = std::getenv("VLS_MESSAGE_LOG"); log && *log) {
    // One line per message: number, style, text (as bytes of the language's code page).
    if (FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "%u\t%u\t%s\n", idTexte, style, texte.c_str());
      std::fclose(f);
    }
  }
  return msgbox::IDOK;
}

void SetMessageSink(MessageSink* sink) { gSink.store(sink); }

MessageSink& GetMessageSink() {
  static StderrMessageSink fallback;
  // The pointer is loaded once, so the null test and the returned sink agree even if another
  // thread replaces it meanwhile.
  MessageSink* s = gSink.load();
  return s ? *s : fallback;
}

int AfficherMessage(unsigned idTexte, unsigned style, const std::optional<std::string>& complement) {
  return GetMessageSink().Afficher(idTexte, style, complement);
}
