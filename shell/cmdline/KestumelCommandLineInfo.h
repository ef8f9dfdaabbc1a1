#pragma once
// The program's options and flags. "version NAME" chooses the registry profile, "LanFile NAME" the
// language library; "trace_out" turns tracing on (ModeTrace, Trace.h); "test", "test_reco",
// "wait_in", "wait_out" and "force_res_640" set the field of that name. Flags compare without
// regard to case; any flag cancels an option still waiting for its value, and a plain argument
// without a waiting option is left to the framework (which the program ignores).
#include <cstdint>
#include <string>

#include "shell/cmdline/CommandLineInfo.h"

class KestumelCommandLineInfo : public CommandLineInfo {
 public:
  // What the next plain argument is.
  enum Attendu { kProfil = 0, kFichierLangue = 1, kRien = 2 };

  void ParseParam(const char* param, bool flag, bool last) override;

  int m_nAttendu = kRien;
  std::string m_strProfil = "Ver35";
  std::string m_strFichierLangue;
  uint8_t m_bTest = 0;
  uint8_t m_bTestReco = 0;
  uint8_t m_bWaitIn = 0;
  uint8_t m_bWaitOut = 0;
  uint8_t m_bForceRes640 = 0;
};

// Start-up's trace of the flags: "Flags: test:%d  test_reco:%d  wait_in:%d  wait_out:%d\n".
// Only the four switches: the profile name and the language path are never traced.
void TracerDrapeaux(const KestumelCommandLineInfo& info);
