/*
 * Binds type numbers 1 to 4 and 11 to runtime classes rather than to built objects, so the
 * exercise screen holds one class per number and no page is created here.
 */
#include "exercises/inscription/PagesJeux.h"

#include "exercises/screen/Exercice.h"
#include "exercises/type1/Type1.h"
#include "exercises/type11/Type11.h"
#include "exercises/type4/Type4.h"
#include "exercises/wordlabels/Type2.h"
#include "exercises/wordlabels/Type3.h"

void InscrirePagesJeux() {
  CExercice::SetClassePage(1, VLS_RUNTIME_CLASS(CType1));
  CExercice::SetClassePage(2, VLS_RUNTIME_CLASS(CType2));
  CExercice::SetClassePage(3, VLS_RUNTIME_CLASS(CType3));
  CExercice::SetClassePage(4, VLS_RUNTIME_CLASS(CType4));
  CExercice::SetClassePage(11, VLS_RUNTIME_CLASS(CType11));
}
