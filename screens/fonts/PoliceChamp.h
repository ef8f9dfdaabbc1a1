#pragma once
// A font of the screens as the font of a text field (ui::TextField::SetFieldFont): a page's
// field then shows and measures its text exactly as the page's own texts are.
#include <memory>

#include "platform/ui/TextField.h"
#include "screens/fonts/Police.h"

// Null when the font is not valid. A face of the text library is shaped by it (right-to-left
// scripts included); any other face (the fixed-advance faces of tests) lays its characters out
// one after the other as it measures them.
std::shared_ptr<const ui::FieldFont> PoliceDeChamp(const CPolice& police);
