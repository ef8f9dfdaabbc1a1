#pragma once
// What a text window asks of the screen that shows it: the screen's tooltip (tools whose text is
// asked for, relayed mouse messages) and whether word tooltips are allowed there. The sprite
// screen implements it; a text window on any other parent has no tooltip and answers requests.
#include <string>

#include "platform/ui/Messages.h"

namespace ui {
class Window;
}

class IEcranTexte {
 public:
  virtual ~IEcranTexte() = default;
  // Registers `fenetre` as a tool; an empty text means the tool is asked for it (WM_TOOLTIPTEXT).
  virtual void AjouterOutil(ui::Window* fenetre, const std::string& texte) = 0;
  virtual void RetirerOutil(ui::Window* fenetre) = 0;
  // Switches the tooltip on first when `activer`, then relays `msg` when the tooltip has a window.
  virtual void RelayerToolTip(const ui::MSG& msg, bool activer) = 0;
  virtual bool IsWordToolTipEnabled() = 0;
};
