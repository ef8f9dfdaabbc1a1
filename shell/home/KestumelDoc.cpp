/*
 * Provides the runtime class support for creating the document dynamically.
 */
#include "shell/home/KestumelDoc.h"

VLS_IMPLEMENT_DYNCREATE(CKestumelDoc, CObject)
