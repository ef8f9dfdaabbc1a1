// Fuzz target of the course-file reader: any bytes go through the loader, and whatever loads is
// read through every dialogue and word operation. The same bytes are also read as a course
// description: one that the writer accepts must make a file that the reader loads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coursedata/course/CourseFormat.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/base/Bytes.h"
#include "tools/mkcourse/CourseDescription.h"

namespace {

void Lire(CourseIndex& c);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CourseIndex c;
  if (c.ChargerDonnees(data, size) != 0) Lire(c);
  // Most mutations break the checksum and the stored size; mend both so that the tables behind
  // them are reached too.
  if (size >= coursefmt::kHeaderSize) {
    std::vector<uint8_t> d(data, data + size);
    base::PutU32(d.data() + coursefmt::kOffTailleFichier, uint32_t(size));
    base::PutU32(d.data() + coursefmt::kOffChecksum, coursefmt::ChecksumFichier(d.data(), d.size()));
    if (c.ChargerDonnees(d.data(), d.size()) != 0) Lire(c);
  }
  try {
    mkcourse::CourseImage im = mkcourse::LireDescription(std::string(reinterpret_cast<const char*>(data), size));
    if (mkcourse::Verifier(im).empty()) {
      base::Bytes b = mkcourse::Encode(im);
      if (c.ChargerDonnees(b.data(), b.size()) != b.size()) __builtin_trap();
      Lire(c);
    }
  } catch (const mkcourse::DescriptionError&) {
  }
  return 0;
}

namespace {

void Lire(CourseIndex& c) {
  const int Q = c.GetNbQuestionsEntete();
  const int L = c.GetNbLocutionsTotal();
  volatile size_t sink = c.GetTitreLong().size() + c.GetLocutionsDistinctes().size() + size_t(c.GetNbReponsesMax());
  for (int q = 0; q <= Q + 1; ++q) {
    sink = sink + c.GetTexteQuestion(q).size() + size_t(c.GetNbReponses(q)) + size_t(c.GetQuestionPrecedente(q));
    for (int n = 0; n <= 16; ++n) {
      sink = sink + size_t(c.GetNbLocutionsReponse(q, n)) + size_t(c.GetQuestionSuivante(q, n)) +
             c.GetTexteMessage(q, n).size();
      for (int k = 0; k <= 3; ++k) sink = sink + c.GetTexteLocutionReponse(q, n, k).size();
    }
    for (int i = 0; i <= 16; ++i) sink = sink + c.GetTexteMessageLocutionQuestion(q, i).size();
  }
  std::vector<std::string> mots;
  std::vector<int> positions;
  for (int l = 0; l <= L + 1; ++l) {
    int q = 0, n = 0, k = 0;
    sink = sink + size_t(c.GetPositionLocution(l, &q, &n, &k)) + size_t(c.GetNumeroMessage(l));
    int w = c.DecouperMots(l, &mots, &positions);
    for (int i = -1; i <= w; ++i) sink = sink + size_t(c.GetDebutMot(1024, l, i)) + size_t(c.GetDureeMot(1024, l, i));
    std::string mot;
    for (long p : {0L, 1L, 250L, 500L, 999L, 1000L}) sink = sink + size_t(c.GetMotAuTemps(l, p, 1000, &mot) + 1);
    sink = sink + size_t(c.GetMotAuTemps(l, 5, 0) + 1);
  }
  for (int m = 0; m <= c.GetNbMessages() + 1; ++m) {
    int q = 0;
    sink = sink + size_t(c.GetPositionMessage(m, &q));
  }
  (void)sink;
}

}  // namespace
