// The rules of the comprehension dialogue: the answer records, the false-answer count, the drawing
// of the proposals and the percentages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "content/compre/DialogueCompre.h"

namespace {

compre::Enregistrement Record(std::vector<uint16_t> justes, std::vector<std::pair<uint16_t, uint16_t>> faux) {
  compre::Enregistrement e;
  for (size_t i = 0; i < justes.size(); ++i) e.v[1 + i] = justes[i];
  for (size_t i = 0; i < faux.size(); ++i) {
    e.v[7 + i] = faux[i].second;  // reply
    e.v[13 + i] = faux[i].first;  // question
  }
  return e;
}

// Question q, reply r: locution index 100 q + 10 r; questions 1..9 with three replies each.
int Index(int q, int r) { return q >= 1 && q <= 9 && r >= 1 && r <= 3 ? 100 * q + 10 * r : 0; }

TEST(Compre, RecordsFromTheFileAndAShortFile) {
  std::vector<uint8_t> octets(38 * 2 + 4, 0);
  octets[38 + 2] = 2;       // record 1, entry 1: reply 2
  octets[38 * 2 + 2] = 7;   // record 2, entry 1: cut after its second u16
  const auto e = compre::LireEnregistrements(octets, 3);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].v[1], 2);
  EXPECT_EQ(e[2].v[1], 7);
  EXPECT_EQ(e[2].v[2], 0);
  EXPECT_EQ(e[3].v[1], 0);
  EXPECT_EQ(compre::LireEnregistrements({}, 2).size(), 3u);
}

TEST(Compre, FalseAnswerCount) {
  struct Cas {
    int reglage;
    bool test;
    int n;
  };
  for (const Cas& c : {Cas{0, false, 1}, Cas{-3, false, 1}, Cas{2, false, 2}, Cas{9, false, 4}, Cas{1, true, 5}})
    EXPECT_EQ(compre::NombreFaux(c.reglage, c.test), c.n) << c.reglage;
}

TEST(Compre, ProposalsHoldTheRightAnswerOnceAndNoRepeats) {
  const compre::Enregistrement e = Record({1, 3}, {{2, 1}, {4, 2}, {5, 3}, {6, 1}, {2, 1}});
  for (int nbFaux = 1; nbFaux <= 5; ++nbFaux) {
    for (unsigned graine = 1; graine <= 40; ++graine) {
      std::mt19937 g(graine);
      auto tirage = [&](int n) { return int(g() % unsigned(n)); };
      const std::vector<uint16_t> p = compre::TirerPropositions(e, nbFaux, 1, 3, Index, tirage);
      // The repeated candidate counts once: four distinct false answers at most.
      EXPECT_EQ(int(p.size()), std::min(nbFaux, 4) + 1) << nbFaux << " " << graine;
      EXPECT_EQ(std::set<uint16_t>(p.begin(), p.end()).size(), p.size());
      const int justes = int(std::count_if(p.begin(), p.end(), [](uint16_t l) { return l == 110 || l == 130; }));
      EXPECT_EQ(justes, 1);
      for (uint16_t l : p) EXPECT_NE(l / 100, 0);
    }
  }
}

TEST(Compre, CandidatesThatNameNoLocutionAreLeftOut) {
  // Question 12 and reply 7 do not exist; the right reply 9 does not either.
  const compre::Enregistrement e = Record({2}, {{12, 1}, {3, 7}, {3, 2}});
  auto premier = [](int) { return 0; };
  EXPECT_EQ(compre::TirerPropositions(e, 3, 1, 3, Index, premier), (std::vector<uint16_t>{120, 320}));
  const compre::Enregistrement sansJuste = Record({9}, {{3, 2}});
  EXPECT_EQ(compre::TirerPropositions(sansJuste, 2, 1, 3, Index, premier), (std::vector<uint16_t>{320}));
  // A question without right replies proposes only false answers, at most its false count.
  EXPECT_EQ(compre::TirerPropositions(Record({}, {{3, 2}, {4, 1}}), 1, 1, 3, Index, premier), (std::vector<uint16_t>{320}));
}

TEST(Compre, ThePositionOfTheRightAnswerFollowsTheDraw) {
  const compre::Enregistrement e = Record({1}, {{2, 1}, {3, 1}});
  std::vector<int> tirages = {0, 0, 0, 2};  // false: 210, then 310; right reply 1; its position 2
  size_t i = 0;
  auto tirage = [&](int n) { return std::min(tirages[i++], n - 1); };
  EXPECT_EQ(compre::TirerPropositions(e, 2, 1, 1, Index, tirage), (std::vector<uint16_t>{210, 310, 110}));
}

TEST(Compre, Percentages) {
  const int reco[] = {125, 150, 175, 200, 225};
  const int clic[] = {35, 42, 50, 57, 64};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(compre::PourcentageReco(7, n), reco[n - 1]) << n;
    EXPECT_EQ(compre::PourcentageClic(n), clic[n - 1]) << n;
  }
  EXPECT_EQ(compre::PourcentageReco(0, 4), 0);
  EXPECT_EQ(compre::PourcentageReco(12, 1), 125);
}

}  // namespace
