#include "exercises/suivi/ListeExercicesSuivi.h"
