// evtdump: prints a stream of tracking event records, one line per record (offset, code, class,
// time, members), with --exercices TYPE a stream of exercise summary records, or with --video the
// stream of the video exercise's questions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/File.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"
#include "tracking/file/Enregistrements.h"

namespace {

// Returns the exit status for a usage error, so that main can return the call directly.
int Usage() {
  std::fprintf(stderr,
               "usage: evtdump [--version N] FILE\n"
               "       evtdump [--version N] --exercices TYPE FILE\n"
               "       evtdump --video FILE\n"
               "N is the tracking file's version (1 unless told; 0 for files of the first form).\n");
  return 2;
}

// A time without calendar parts prints as its status number, so the line keeps a value in that
// place.
std::string Temps(const COleDateTime& t) {
  int y, mo, d, h, mi, s;
  if (!t.GetParts(y, mo, d, h, mi, s)) return "status" + std::to_string(int(t.GetStatus()));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  return buf;
}

// Wraps each string in Evt::String, so that list items are written the same way as the string
// members of an event. An empty list gives "[]".
std::string Liste(const std::vector<std::string>& l) {
  std::string s = "[";
  for (size_t i = 0; i < l.size(); ++i) s += (i ? " " : "") + Evt::String(l[i]).Decrire();
  return s + "]";
}

// The fields of a summary record, one kind at a time.
std::string DecrireSuivi(const SuiviExo& r) {
  if (auto* s = dynamic_cast<const SuiviExo1*>(&r))
    return "oppose=" + std::to_string(s->oppose) + " sources=" + Liste(s->sources) +
           " destinations=" + Liste(s->destinations);
  if (auto* s = dynamic_cast<const SuiviExo2*>(&r))
    return "parties=" + Liste(s->parties) + " partiesReco=" + Liste(s->partiesReco);
  if (auto* s = dynamic_cast<const SuiviExo3*>(&r)) return "textes=" + Liste(s->textes) + " parties=" + Liste(s->parties);
  if (auto* s = dynamic_cast<const SuiviExo4*>(&r))
    return "titre=" + Evt::String(s->titre).Decrire() + " texte=" + Evt::String(s->texte).Decrire();
  if (auto* s = dynamic_cast<const SuiviExo5*>(&r)) return "parties=" + Liste(s->parties);
  if (auto* s = dynamic_cast<const SuiviExo7*>(&r))
    return "texte=" + Evt::String(s->texte).Decrire() + " parties=" + Liste(s->parties);
  if (auto* s = dynamic_cast<const SuiviExo9*>(&r))
    return "source=" + Evt::String(s->source).Decrire() + " destinations=" + Liste(s->destinations) +
           " commentaires=" + Liste(s->commentaires) +
           " difficultes=" + Evt::VU8(std::vector<unsigned char>(s->difficultes)).Decrire();
  // Reached when no cast above matches, so a new summary class prints this until it gets a branch
  // of its own.
  return "(no fields)";
}

// Nothing in the stream is indexed: the start of a record is known only once the one before it has
// been read. The loop therefore depends on each read leaving m exactly at the end of its record.
int DumpEvenements(archive::MemoryStream& m, int version) {
  while (m.GetPosition() < m.GetLength()) {
    uint64_t at = m.GetPosition();
    archive::Archive ar(m, archive::Archive::load);
    uint8_t code = 0;
    auto ev = Evt::LireEvenement(ar, version, &code);
    // The position of m is used again only after this Close, by the skipped-byte count and by the
    // loop test. Keep that order when adding code here.
    ar.Close();
    // A code without a class gives a null event, but the code itself has come back through the
    // pointer, so both messages below can name it.
    if (ev) {
      std::string line = std::to_string(at) + " " + std::to_string(code) + " " + ev->NomClasse() + " " +
                         Temps(ev->GetTemps());
      for (auto* mb : ev->Membres()) line += std::string(" ") + mb->Nom() + "=" + mb->Decrire();
      std::printf("%s\n", line.c_str());
    } else if (version >= 1) {
      // From version 1 the dump can go on past an unknown record. The count runs from the record's
      // first byte: a record at 100 that leaves the position at 130 shows 30 bytes.
      std::printf("%llu %d ? skipped %llu bytes\n", (unsigned long long)at, code,
                  (unsigned long long)(m.GetPosition() - at));
    } else {
      std::fprintf(stderr, "evtdump: code %d at offset %llu has no class; a version 0 stream cannot go on\n",
                   code, (unsigned long long)at);
      // The lines already printed stay valid; only the rest of the stream is given up.
      return 1;
    }
  }
  return 0;
}

// Each record is a one-byte exercise number followed by the fields of the class for type. The type
// is not read from the stream, so the caller has to give the right one, and one for which
// CreerSuiviExo returns an object, because the result is used without a test.
int DumpExercices(archive::MemoryStream& m, int version, int type) {
  while (m.GetPosition() < m.GetLength()) {
    uint64_t at = m.GetPosition();
    archive::Archive ar(m, archive::Archive::load);
    uint8_t numero;
    ar >> numero;
    auto r = CreerSuiviExo(type);
    r->Lire(ar, version);
    ar.Close();
    std::printf("%llu exercise %d %s\n", (unsigned long long)at, numero, DecrireSuivi(*r).c_str());
  }
  return 0;
}

int DumpQuestionsVideo(archive::MemoryStream& m) {
  while (m.GetPosition() < m.GetLength()) {
    uint64_t at = m.GetPosition();
    archive::Archive ar(m, archive::Archive::load);
    // A fresh object for each record, so no answer or text carries over from the question before.
    Suivi::QuestionVideo q;
    q.Lire(ar);
    ar.Close();
    std::printf("%llu question %d justes=%d texte=%s reponses=%s\n", (unsigned long long)at, q.numero, q.justes,
                Evt::String(q.question).Decrire().c_str(), Liste(q.reponses).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Type 0 stands for no --exercices option, and the choice of dump below relies on it.
  int version = 1, type = 0;
  bool video = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
      version = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--exercices") == 0 && i + 1 < argc) {
      type = std::atoi(argv[++i]);
      // Creates a record and drops it at once, just to learn whether the type exists.
      // DumpExercices depends on this check.
      if (!CreerSuiviExo(type)) return Usage();
    } else if (std::strcmp(argv[i], "--video") == 0) {
      video = true;
    } else if (argv[i][0] == '-' || path) {
      // Also catches --version or --exercices given last without a value: the tests above need a
      // following argument, so the option falls through to the '-' test.
      return Usage();
    } else {
      path = argv[i];
    }
  }
  // The two special stream kinds exclude each other. The version may be 0, which is the first form
  // of the files, but not negative.
  if (!path || version < 0 || (video && type)) return Usage();
  try {
    archive::MemoryStream m(base::ReadFile(path), path);
    if (video) return DumpQuestionsVideo(m);
    return type ? DumpExercices(m, version, type) : DumpEvenements(m, version);
  } catch (const archive::ArchiveException& e) {
    // Names the cause of the archive error. The file was readable, but a record in it did not
    // parse.
    std::fprintf(stderr, "evtdump: %s: malformed record (%s)\n", path,
                 archive::ArchiveException::ArchiveCauseName(e.m_archiveCause));
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "evtdump: %s\n", e.what());
  }
  // Both handlers come here, so the records decoded before the error are still written out before
  // the program ends with status 1.
  std::fflush(stdout);
  return 1;
}
