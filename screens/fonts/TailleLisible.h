#pragma once
// The look's text sizes (assets/README.md): given for the 1024 x 768 sets, 5/8 of them at 640 x
// 480 and never under 11 pixels there.
class CPolice;

// The width of the display set (the open desktop's logical width), which the look's sizes follow.
int LargeurAffichage();
// The em size in pixels of a size of the look on the current display set.
int TailleLook(int pixels1024);
// Makes `police` at least the look's size `pixels1024` (in em pixels); a larger font stays.
void AuMoinsTailleLook(CPolice& police, int pixels1024);
