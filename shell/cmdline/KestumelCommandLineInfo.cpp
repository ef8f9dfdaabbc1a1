/*
 * Reads the options with a small state kept in m_nAttendu: a flag that takes a value says what the
 * next plain argument means, and that argument is stored and clears the state.
 */
#include "shell/cmdline/KestumelCommandLineInfo.h"

#include <strings.h>

#include "shell/cmdline/Trace.h"

namespace {

bool Egal(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

void KestumelCommandLineInfo::ParseParam(const char* param, bool flag, bool last) {
  const char* p = param ? param : "";
  if (flag) {
    // Cleared before the comparison, so "-version -test ABC" leaves the profile at its default.
    m_nAttendu = kRien;
    if (Egal(p, "version")) m_nAttendu = kProfil;
    else if (Egal(p, "LanFile")) m_nAttendu = kFichierLangue;
    else if (Egal(p, "trace_out")) ModeTrace = 1;
    else if (Egal(p, "test")) m_bTest = 1;
    else if (Egal(p, "test_reco")) m_bTestReco = 1;
    else if (Egal(p, "wait_in")) m_bWaitIn = 1;
    else if (Egal(p, "wait_out")) m_bWaitOut = 1;
    else if (Egal(p, "force_res_640")) m_bForceRes640 = 1;
  } else {
    if (m_nAttendu == kProfil) m_strProfil = p;
    else if (m_nAttendu == kFichierLangue) m_strFichierLangue = p;
    m_nAttendu = kRien;
  }
  // Also runs for a value just consumed: after "-version ABC" the base holds ABC as file name.
  CommandLineInfo::ParseParam(param, flag, last);
}

void TracerDrapeaux(const KestumelCommandLineInfo& info) {
  EcrireTrace("Flags: test:%d  test_reco:%d  wait_in:%d  wait_out:%d\n", info.m_bTest ? 1 : 0,
              info.m_bTestReco ? 1 : 0, info.m_bWaitIn ? 1 : 0, info.m_bWaitOut ? 1 : 0);
}
