/*
 * Holds the one configuration pointer the drawing code shares and answers colour-depth questions
 * from it or from the open desktop.
 */
#include "screens/draw/ConfigEcran.h"

#include "coursedata/base/BaseConfig.h"
#include "platform/ui/Desktop.h"

namespace {
BaseConfig* g_config = nullptr;
}

void SetConfigEcran(BaseConfig* config) { g_config = config; }
BaseConfig* ConfigEcran() { return g_config; }

int ProfondeurEcran() {
  if (g_config) return g_config->GetProfondeurCouleur();
  if (ui::Desktop* d = ui::Desktop::Current()) return d->Depth();
  return 8;
}

bool EcranPlusDe8Bits() {
  ui::Desktop* d = ui::Desktop::Current();
  // An open desktop outranks the configuration here, the reverse of `ProfondeurEcran`:
  // configuration 8 with desktop 16 gives true.
  return d ? d->Depth() > 8 : ProfondeurEcran() > 8;
}

void BrancherMetriquesAffichage() {
  SetDisplayMetricsSource([] {
    DisplayMetrics m;
    if (ui::Desktop* d = ui::Desktop::Current()) {
      m.largeur = d->LogicalSize().cx;
      m.hauteur = d->LogicalSize().cy;
      m.profondeur = d->Depth();
    }
    return m;
  });
}
