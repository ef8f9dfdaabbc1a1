#pragma once
// A course's exercise folder written from the texts of a test: EXERCICE.INI and the TypeN.enf
// files, in a temporary folder removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "exercises/list/ListeExercice.h"
#include "platform/base/Clock.h"

class CoursFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock_);
    dir_ = std::filesystem::temp_directory_path() /
           ("vls_exolist_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "EXERCICE");
  }
  void TearDown() override {
    base::SetClock(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // Writes the files (name -> text) into the exercise folder and loads the list.
  void Charger(const std::map<std::string, std::string>& fichiers) {
    for (auto& [nom, texte] : fichiers) std::ofstream(dir_ / "EXERCICE" / nom, std::ios::binary) << texte;
    ASSERT_TRUE(liste_.Charger(Ini()));
  }
  std::string Ini() const { return (dir_ / "EXERCICE" / "EXERCICE.INI").string(); }
  // An exercise file of `nb` blocks of a type; `reco` lists the 1-based exercises with RECO=1.
  static std::string Enf(int type, int nb, std::initializer_list<int> reco = {}, int parties = 0) {
    std::string s;
    for (int i = 1; i <= nb; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "{%03d}\n", i);
      s += buf;
      s += "[Type" + std::to_string(type) + "]\n";
      bool r = false;
      for (int k : reco) r = r || k == i;
      s += std::string("RECO=") + (r ? "1" : "0") + "\n";
      for (int p = 1; p <= parties; ++p) s += "PART" + std::to_string(p) + "=partie " + std::to_string(p) + "\n";
    }
    return s;
  }
  ResultatsType& Set0(int type) { return liste_.GetResultats(0)[size_t(type - 1)]; }

  base::ManualClock clock_{0, 1700000000};
  std::filesystem::path dir_;
  CListeExercice liste_;
};
