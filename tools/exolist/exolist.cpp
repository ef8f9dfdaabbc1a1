// exolist: the exercises of a course with their states, or (--results FILE) a results stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "exercises/list/ListeExercice.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: exolist COURSE_FOLDER\n"
               "       exolist --results FILE\n");
  return 2;
}

int ListerCours(const std::string& dossier) {
  // Existence is tested apart from loading, so that a wrong folder and an unreadable list give
  // different messages. Both return 1.
  std::string ini = base::ResolvePath(base::JoinPath(dossier, "EXERCICE/EXERCICE.INI"));
  if (!base::FileExists(ini)) {
    std::fprintf(stderr, "exolist: %s: no EXERCICE/EXERCICE.INI\n", dossier.c_str());
    return 1;
  }
  CListeExercice liste;
  if (!liste.Charger(ini)) {
    std::fprintf(stderr, "exolist: %s: the exercise list could not be read\n", ini.c_str());
    return 1;
  }
  auto& set = liste.GetResultats(0);
  // Types count from 1 and the set from 0, so type 3 is set[2].
  for (int t = 1; t <= int(set.size()); ++t) {
    const ResultatsType& rt = set[size_t(t - 1)];
    // Types without exercises print nothing, so the type numbers in the output can have gaps.
    if (rt.exercices.empty()) continue;
    // The current exercise is stored from 0 and shown from 1, to agree with the numbers on the
    // lines below. A type that is not active is listed all the same, with a mark.
    std::printf("type %d: %zu exercises, current %d, recognition %d%s\n", t, rt.exercices.size(), rt.courant + 1,
                int(liste.GetReco(t)), CListeExercice::EstActif(t) ? "" : " (not offered)");
    for (size_t i = 0; i < rt.exercices.size(); ++i) {
      const ResultatExercice& e = rt.exercices[i];
      std::string line = "  " + std::to_string(i + 1) + ": reco " + std::to_string(int(e.reco)) + ", states";
      if (e.parties.empty()) line += " (none)";
      // One pair for each part, the state and then the best: etat 1 with meilleur 3 prints "1/3".
      for (auto& p : e.parties) line += " " + std::to_string(p.etat) + "/" + std::to_string(p.meilleur);
      if (!e.questions.empty()) {
        line += ", questions";
        for (int q : e.questions) line += " " + std::to_string(q);
      }
      std::printf("%s\n", line.c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Without its file, --results does not match here and ends in the usage text through the '-'
  // test below.
  if (argc == 3 && std::strcmp(argv[1], "--results") == 0) {
    try {
      archive::MemoryStream m(base::ReadFile(argv[2]), argv[2]);
      // The whole description is built as one string before anything is printed.
      std::fputs(CListeExercice::DecrireResultats(m).c_str(), stdout);
      return 0;
    } catch (const base::FileException& e) {
      std::fprintf(stderr, "exolist: %s: %s\n", argv[2], e.what());
      return 1;
    }
  }
  if (argc != 2 || argv[1][0] == '-') return Usage();
  return ListerCours(argv[1]);
}
