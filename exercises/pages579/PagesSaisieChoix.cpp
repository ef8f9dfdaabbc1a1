/*
 * Walks one local table of type numbers and page classes, handing each class to both the exercise
 * screen and the archive registry.
 */
#include "exercises/pages579/PagesSaisieChoix.h"

#include "exercises/screen/Exercice.h"
#include "exercises/type5/Type5.h"
#include "exercises/type7/Type7.h"
#include "exercises/type9/Type9.h"
#include "platform/archive/Object.h"

void EnregistrerPagesSaisieChoix() {
  const struct {
    int type;
    const CRuntimeClass* classe;
  } pages[] = {{5, VLS_RUNTIME_CLASS(CType5)}, {7, VLS_RUNTIME_CLASS(CType7)}, {9, VLS_RUNTIME_CLASS(CType9)}};
  for (const auto& p : pages) {
    // Must run before a CExercice is constructed, since its constructor copies the class table;
    // type 5 goes into slot 4.
    CExercice::SetClassePage(p.type, p.classe);
    archive::Registry::Instance().Add(p.classe);
  }
}
