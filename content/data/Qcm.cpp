#include "content/data/Qcm.h"

#include <algorithm>

#include "coursedata/course/CourseIndex.h"
#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/Random.h"
#include "platform/base/Seed.h"

std::vector<CCompreInfo> LireQcm(const std::string& chemin, int nbQuestions) {
  std::vector<CCompreInfo> r(size_t(std::max(nbQuestions, 0)) + 1);
  base::Bytes b = base::ReadFile(chemin);
  for (size_t i = 0; i < r.size() && (i + 1) * CCompreInfo::kTaille <= b.size(); ++i)
    for (size_t k = 0; k < 19; ++k) r[i].v[k] = base::GetU16(b.data() + i * CCompreInfo::kTaille + 2 * k);
  return r;
}

std::vector<uint8_t> EncoderQcm(const std::vector<CCompreInfo>& records) {
  base::ByteWriter w;
  for (const CCompreInfo& c : records)
    for (uint16_t x : c.v) w.U16(x);
  return w.Data();
}

int NombreFaux(int reglage, bool testReco) {
  if (testReco) return 5;
  return std::clamp(reglage, 1, 4);
}

std::vector<uint16_t> TirerPropositions(const CourseIndex& cours, const std::vector<CCompreInfo>& records, int q,
                                        int nbFaux, int* positionCorrecte) {
  std::vector<uint16_t> out;
  if (positionCorrecte) *positionCorrecte = -1;
  if (q < 1 || size_t(q) >= records.size() || cours.GetNbReponses(q) == 0) return out;
  const CCompreInfo& rec = records[size_t(q)];

  // Correct replies: those before the first 0, at most 6 and at most the question's reply count;
  // an entry that names no locution of the course is passed over.
  std::vector<int> correctes;
  for (int i = 0; i < 6 && i < cours.GetNbReponses(q) && rec.v[1 + i] != 0; ++i) {
    int l = cours.GetIndexLocution(q, rec.v[1 + i], 1);
    if (l != 0) correctes.push_back(l);
  }
  if (correctes.empty()) return out;

  base::Srand(base::SeedNow());
  std::vector<int> candidats;
  for (int i = 0; i < 6 && rec.v[7 + i] != 0; ++i) {
    int l = cours.GetIndexLocution(rec.v[13 + i], rec.v[7 + i], 1);
    // A candidate named twice, or one of the question's own replies (which would be judged right),
    // is proposed once or not at all.
    if (l != 0 && rec.v[13 + i] != q && std::find(candidats.begin(), candidats.end(), l) == candidats.end())
      candidats.push_back(l);
  }
  for (int j = 0; j < nbFaux && !candidats.empty(); ++j) {
    size_t idx = size_t(base::Rand()) * candidats.size() / 32768;
    out.push_back(uint16_t(candidats[idx]));
    candidats.erase(candidats.begin() + long(idx));
  }
  size_t c = size_t(base::Rand()) * correctes.size() / 32768;
  size_t position = size_t(base::Rand()) * size_t(nbFaux + 1) / 32768;
  // With fewer candidates than false answers the drawn place may lie past the end.
  position = std::min(position, out.size());
  out.insert(out.begin() + long(position), uint16_t(correctes[c]));
  if (positionCorrecte) *positionCorrecte = int(position);
  return out;
}
