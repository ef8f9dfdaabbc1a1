#pragma once
// Gives the window kit's plain controls (push buttons, dialog texts) a font: start-up calls it
// once, after which their captions are drawn with the interface face.
void BrancherPeintreTexte();
