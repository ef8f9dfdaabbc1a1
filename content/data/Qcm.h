#pragma once
// The answer records of the multiple-choice dialogue ("QcmAnswe.lst" in the course folder) and the
// draw of the proposals shown for a question: one correct reply and some false answers taken from
// replies of other questions.
#include <cstdint>
#include <string>
#include <vector>

class CourseIndex;

// 38 bytes: [0] reserved; [1-6] correct replies of the question, ended by 0; [7-12] false-answer
// candidates (reply numbers), ended by 0; [13-18] the questions of those candidates.
struct CCompreInfo {
  static constexpr size_t kTaille = 38;
  uint16_t v[19] = {};
};

// Records 0..nbQuestions; a shorter file leaves the rest zero. Throws FileException when the file
// cannot be read.
std::vector<CCompreInfo> LireQcm(const std::string& chemin, int nbQuestions);
std::vector<uint8_t> EncoderQcm(const std::vector<CCompreInfo>& records);

// The false-answer count from the "DialogNbFalse" setting: 1 to 4, 5 under "test_reco".
int NombreFaux(int reglage, bool testReco);

// Proposals for question q: course-wide locution numbers of the first locution of each proposed
// reply, in display order. The generator is seeded first (base::SeedNow). Entries that name no
// locution are passed over; a question without a usable correct reply gets none.
// `positionCorrecte` receives the 0-based place of the correct proposal (-1 when none).
std::vector<uint16_t> TirerPropositions(const CourseIndex& cours, const std::vector<CCompreInfo>& records, int q,
                                        int nbFaux, int* positionCorrecte = nullptr);
