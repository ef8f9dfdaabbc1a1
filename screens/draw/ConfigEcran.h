#pragma once
// The configuration the drawing code of the screens reads (colour depth, program folder, title,
// test mode). The application installs its configuration at start-up; until then none is set and
// the defaults are: depth of the display, the program folder, no test mode.
class BaseConfig;

void SetConfigEcran(BaseConfig* config);  // not owned
BaseConfig* ConfigEcran();
// The colour depth to draw for: the configuration's, else the display's, else 8.
int ProfondeurEcran();
// True when the display shows more than 8 bits per pixel (the desktop's emulated depth).
bool EcranPlusDe8Bits();
// Makes new configurations take their display metrics from the open desktop (its logical size
// and emulated depth), falling back to the configuration's default when none is open.
void BrancherMetriquesAffichage();
