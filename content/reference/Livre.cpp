/*
 * Passes requests for languages and folders to the installed object, or answers with defaults. The
 * pointer is borrowed: reset it to null before destroying that object.
 */
#include "content/reference/Livre.h"

#include "platform/base/Path.h"
#include "screens/app/AppBase.h"

namespace {
IApplicationLivre* g_app = nullptr;
}

void SetApplicationLivre(IApplicationLivre* app) { g_app = app; }
int LangueEleve() { return g_app ? g_app->GetLangueEleve() : LangueInterface(); }
int LangueCours() { return g_app ? g_app->GetLangueCours() : 14; }
std::string DossierCoursLivre() { return g_app ? g_app->GetDossierCours() : std::string(); }
std::string DossierProgrammeLivre() { return g_app ? g_app->GetDossierProgramme() : base::ProgramDir(); }
