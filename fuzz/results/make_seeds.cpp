// Writes results streams of the fuzz target's course shape with the results writer itself.
#include <cstdio>
#include <string>

#include "fuzz/results/Forme.h"
#include "platform/base/File.h"

// Saves both result sets untouched, then changes the same list in memory and saves set 0 again.
// The fresh files must be written first, since the edits stay in the list.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_results_seeds <folder>\n");
    return 2;
  }
  CListeExercice l = ListeDeForme();
  for (int set : {0, 1}) {
    archive::MemoryStream m;
    l.EcrireResultats(m, set);
    base::WriteFileAtomic(std::string(argv[1]) + "/fresh" + std::to_string(set), m.Data());
  }
  auto& e = l.GetResultats(0)[4].exercices[1];
  e.meilleurScore = 0.8f;
  // ListeDeForme gives these exercises three parts, so index 2 is the last valid one.
  e.parties[2] = {6, 6};
  l.GetResultats(0)[1].courant = 2;
  l.SetQuestionsVideo(5);
  l.SetResultatsVideo(2, 3);
  archive::MemoryStream m;
  l.EcrireResultats(m, 0);
  base::WriteFileAtomic(std::string(argv[1]) + "/played", m.Data());
  return 0;
}
