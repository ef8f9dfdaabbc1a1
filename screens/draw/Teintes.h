#pragma once
// The look's palette (assets/README.md) for the drawing code, and the darker shades of its
// meanings that text can use (the look's contrast test measures each text colour of the screens
// on its background in every display set).

#include "platform/gfx/Color.h"

namespace teinte {

constexpr gfx::Color kEncre = gfx::RGB(0x1b, 0x49, 0x65);   // ink: titles, outlines, the title band
constexpr gfx::Color kCiel = gfx::RGB(0x5f, 0xa8, 0xd3);    // sky: hover outlines, progress
constexpr gfx::Color kBrume = gfx::RGB(0xca, 0xe9, 0xff);   // mist: hover fills, borders
constexpr gfx::Color kPapier = gfx::RGB(0xf1, 0xf7, 0xfb);  // paper: screen background
constexpr gfx::Color kBlanc = gfx::RGB(0xff, 0xff, 0xff);   // panels, cards, text areas
constexpr gfx::Color kSoleil = gfx::RGB(0xff, 0xd1, 0x66);  // sun: selection, the current item
constexpr gfx::Color kJuste = gfx::RGB(0x2a, 0x9d, 0x8f);   // right answers, accepted takes
constexpr gfx::Color kFaux = gfx::RGB(0xd1, 0x49, 0x5b);    // wrong answers, refusals
constexpr gfx::Color kGris = gfx::RGB(0x9a, 0xa5, 0xb1);    // disabled outlines, icons and text
constexpr gfx::Color kLigne = gfx::RGB(0xdb, 0xe7, 0xf0);   // disabled fills
constexpr gfx::Color kTexte = gfx::RGB(0x14, 0x21, 0x3d);   // body text on white or paper

// Text shades: the meanings and the secondary grey dark enough to be read on white and paper.
constexpr gfx::Color kJusteTexte = gfx::RGB(0x1a, 0x6b, 0x61);
constexpr gfx::Color kFauxTexte = gfx::RGB(0x9c, 0x23, 0x36);
constexpr gfx::Color kGrisTexte = gfx::RGB(0x5c, 0x6b, 0x7a);
// A light sun behind text in the meanings' shades (the current word of a grid).
constexpr gfx::Color kSoleilClair = gfx::RGB(0xff, 0xe8, 0xa8);

// The same colour palette-relative: on an 8-bit display it takes the nearest palette entry.
constexpr gfx::Color Palette(gfx::Color c) { return gfx::PALETTERGB(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)); }

}  // namespace teinte
