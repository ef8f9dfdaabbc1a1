// VLS: the language course. "--script FILE" runs the script driver after start-up; every other
// argument is the program's own command line.
#include <cstdio>
#include <string>
#include <vector>

#include "content/compre/DialogueCompre.h"
#include "content/dialogue/Dialogue.h"
#include "content/reference/VueDico.h"
#include "content/slides/Diaporama.h"
#include "content/reference/VueGlossaire.h"
#include "content/reference/VueGramDico.h"
#include "content/reference/VueGrammaire.h"
#include "content/video/VueVideo.h"
#include "exercises/exos/Exos.h"
#include "exercises/inscription/PagesJeux.h"
#include "exercises/dictation/UneDictee.h"
#include "exercises/pages579/PagesSaisieChoix.h"
#include "exercises/screen/Exercice.h"
#include "exercises/videoex/VueVideoEx.h"
#include "platform/process/VersionMarker.h"
#include "shell/app/KestumelApp.h"
#include "shell/choice/VueXCours.h"
#include "shell/help/VueAideTexte.h"
#include "shell/help/VueHelp.h"
#include "shell/home/KestumelView.h"
#include "shell/home/VueCredit.h"
#include "shell/options/VueOptions.h"
#include "trainer/pron/EntraineDlg.h"
#include "trainer/pron/Services.h"
#include "trainer/pron/VueChoixPronon.h"
#include "tracking/recorder/SuiviEleve.h"
#include "tracking/stats/DialogueStatistiques.h"

// The screens of the program. They are made from their class names, so each is named once here
// for the linker to keep it.
static const CRuntimeClass* const kEcrans[] = {
    VLS_RUNTIME_CLASS(CKestumelView), VLS_RUNTIME_CLASS(CVueCredit),    VLS_RUNTIME_CLASS(CDialogueStatistiques),
    VLS_RUNTIME_CLASS(CVueGramDico),  VLS_RUNTIME_CLASS(CVueGlossaire), VLS_RUNTIME_CLASS(CVueGrammaire),
    VLS_RUNTIME_CLASS(CVueDico),      VLS_RUNTIME_CLASS(CExercice),     VLS_RUNTIME_CLASS(CVueVideo),
    VLS_RUNTIME_CLASS(CDialogue),     VLS_RUNTIME_CLASS(CDialogueCompre),
    VLS_RUNTIME_CLASS(CDiaporama),    VLS_RUNTIME_CLASS(CVueOptions),   VLS_RUNTIME_CLASS(CVueXCours),
    VLS_RUNTIME_CLASS(CVueHelp),      VLS_RUNTIME_CLASS(CVueAideTexte),
    VLS_RUNTIME_CLASS(CEntraineDlg),  VLS_RUNTIME_CLASS(CVueChoixPronon),
    VLS_RUNTIME_CLASS(CVueVideoEx),
};

VLS_VERSION_MARKER(VLS_VERSION_MAJOR, VLS_VERSION_MINOR, VLS_VERSION_PATCH);

int main(int argc, char** argv) {
  InscrirePagesJeux();
  std::vector<std::string> args;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--script") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: VLS [--script FILE] [options]\n");
        return 2;
      }
      script = argv[++i];
      continue;
    }
    args.push_back(a);
  }
  for (const CRuntimeClass* c : kEcrans) archive::Registry::Instance().Add(c);
  EnregistrerPagesSaisieChoix();
  CKestumelApp app;
  // What the dialogue screen asks of the program.
  SetSourcesDialogue({[&app] { return app.GetFichierCours(); }, [&app] { return app.GetTraduction(); },
                      [] {
                        CSuiviEleve* s = GetSuiviEleve();
                        return s ? s->GetDossierDialogue() : std::string();
                      },
                      [] {
                        if (CExos* e = GetExos()) e->ArreterSon();
                      }});
  // The pronunciation screens: which places the trainer takes, the open course, the learner's folder.
  app.m_estEntrainable = &CEntraineDlg::IsEntrainable;
  InstallerServicesPronon({[&app] { return app.GetFichierCours(); }, {}, {}, [] {
                             CSuiviEleve* suivi = GetSuiviEleve();
                             return suivi ? suivi->GetDossierSuivi() : std::string();
                           }});
  // The dictation's sentences find their sounds in the open course.
  CUneDictee::SetFournisseurCours([&app] { return app.GetFichierCours(); });
  app.SetArguments(std::move(args));
  app.SetScript(script);
  const int code = app.Run();
  SetSourcesDialogue({});
  return code;
}
