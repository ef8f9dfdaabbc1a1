#pragma once
// The one road of every help request of the program (the screens' help and context help, F1, the
// message boxes' help button, the help screen's buttons): `AppBase::WinHelp` hands each request
// to the help service installed here, which shows it in the program's own help viewer. None
// installed (tests, tools): requests are dropped.
#include <cstdint>

// WinHelp commands beyond those of AppBase.h.
constexpr unsigned HELP_CONTENTS = 3;
constexpr unsigned HELP_HELPONHELP = 4;
constexpr unsigned HELP_KEY = 0x101;

class IServiceAide {
 public:
  virtual ~IServiceAide() = default;
  // Shows topic `donnee` as `commande` says (HELP_CONTEXT, HELP_CONTEXTPOPUP, HELP_CONTENTS,
  // HELP_HELPONHELP, HELP_KEY); false when nothing could be shown.
  virtual bool Aide(uint32_t donnee, unsigned commande) = 0;
};

void SetServiceAide(IServiceAide* service);
IServiceAide* GetServiceAide();
