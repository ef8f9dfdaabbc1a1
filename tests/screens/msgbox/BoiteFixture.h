/*
 * Builds a fresh desktop for a test and undoes the process-wide clock, fonts and resource folder
 * afterwards. A test may call Ouvrir again for another depth or size; the old desktop is dropped
 * first.
 */
#pragma once
// A headless 640 x 480 desktop on a virtual clock, with the program's button pictures and
// textures from the build's program folder and fixed-advance fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/buttons/DibButton.h"
#include "screens/draw/Textures.h"
#include "screens/fonts/Police.h"

class BoiteTest : public ::testing::Test {
 protected:
  void SetUp() override { Ouvrir(16, {640, 480}); }
  void Ouvrir(int profondeur, gfx::Size taille) {
    desk.reset();
    base::SetClock(&clock);
    SetPoliceFactory(FacesAAvanceFixe());
    TheTablePolices().InitialiserInterface(14, 17);
    TheTablePolices().InitialiserCours(14);
    const char* bin = std::getenv("VLS_BIN_DIR");
    // A fatal failure here leaves only Ouvrir, but when it happens during SetUp, GoogleTest skips
    // the test body.
    ASSERT_NE(bin, nullptr);
    dossier = std::string(bin) + "/";
    SetDossierRessources(dossier);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    // The desktop takes ownership below, so head is valid only as long as desk lives.
    head = b.get();
    desk = std::make_unique<ui::Desktop>(taille, profondeur, std::move(b));
    ChargerTextures(dossier);
  }
  void TearDown() override {
    desk.reset();
    base::SetClock(nullptr);
    SetDossierRessources("");
    SetPoliceFactory(nullptr);
  }
  // Declared before desk, so it outlives the backend that was given its address.
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  std::string dossier;
};
