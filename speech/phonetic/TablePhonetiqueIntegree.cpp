// The phonetic table built into the program (resource PHONETIC 362), in the table's own text
// format. Written in UTF-8 here; the symbols become the phonetic face's code points when loaded.
// Columns: number; IPA; BEng; USEng; Ita; All; Fr; Esp; NL.
#include "speech/phonetic/Ressources.h"

#include "speech/phonetic/CodePhonetique.h"

namespace {
const char kTable[] = R"(ID; IPA; BEng; USEng; Ita; All; Fr; Esp; NL;
1; i; ; ; I; I; I; I; IE
2; iː; IY; IY; ; II; ; ;
3; ɪ; IH; IH; ; IH; ; ; I
4; e; ; ; E; E; E; E;
5; eː; ; ; ; EE; ; ; EE
6; ɛ; EH; EH; EH; EH; EH; ; E
7; ɛː; ; ; ; EHH; ; ;
8; æ; AE; AE; ; ; ; ;
9; a; ; ; A; A; A; A; A
10; aː; ; ; ; AA; ; ; AA
11; ɑ; ; AA; ; ; AH; ;
12; ɑː; AA; ; ; ; ; ;
13; ɒ; OH; ; ; ; ; ;
14; ɔ; ; AO; OH; OH; OH; ; O
15; ɔː; AO; ; ; ; ; ;
16; o; ; ; O; O; O; O;
17; oː; ; ; ; OO; ; ; OO
18; u; ; ; U; U; U; U; OE
19; uː; UW; UW; ; UU; ; ;
20; ʊ; UH; UH; ; UH; ; ;
21; y; ; ; ; Y; Y; ; UU
22; yː; ; ; ; YY; ; ;
23; ʏ; ; ; ; YH; ; ; U
24; ø; ; ; ; OE; EU; ; EU
25; øː; ; ; ; OEE; ; ;
26; œ; ; ; ; OEH; OEH; ;
27; ə; AX; AX; ; AX; AX; ; AX
28; ɜː; ER; ; ; ; ; ;
29; ɝ; ; ER; ; ; ; ;
30; ʌ; AH; AH; ; ; ; ;
31; ɐ; ; ; ; AR; ; ;
32; ɛ̃; ; ; ; ; IN; ;
33; ɑ̃; ; ; ; ; AN; ;
34; ɔ̃; ; ; ; ; ON; ;
35; œ̃; ; ; ; ; UN; ;
36; eɪ; EY; EY; ; ; ; ; EI
37; aɪ; AY; AY; ; AI; ; AI;
38; ɔɪ; OY; OY; ; OI; ; OI;
39; aʊ; AW; AW; ; AU; ; AU; AU
40; əʊ; OW; ; ; ; ; ;
41; oʊ; ; OW; ; ; ; ;
42; ɪə; IA; ; ; ; ; ;
43; eə; EA; ; ; ; ; ;
44; ʊə; UA; ; ; ; ; ;
45; ɛi; ; ; ; ; ; ; EJ
46; œy; ; ; ; ; ; ; UI
47; ɔy; ; ; ; ; ; ;
48; ei; ; ; ; ; ; EI;
49
50; p; P; P; P; P; P; P; P
51; b; B; B; B; B; B; B; B
52; m; M; M; M; M; M; M; M
53; ɱ; ; ; ; ; ; ;
54; f; F; F; F; F; F; F; F
55; v; V; V; V; V; V; ; V
56; θ; TH; TH; ; ; ; Z;
57; t; T; T; ; T; T; T; T
58; d; D; D; D; D; D; D; D
59; ð; DH; DH; ; ; ; ;
60; n; N; N; N; N; N; N; N
61; s; S; S; S; S; S; S; S
62; z; Z; Z; Z; Z; Z; ; Z
63; l; L; L; L; L; L; L; L
64; ɫ; ; ; ; ; ; ;
65; ɹ; R; R; ; ; ; ;
66; r; ; ; R; ; ; RR; R
67; ɾ; ; ; ; ; ; R;
68; ʃ; SH; SH; SH; SH; CH; ;
69; ʒ; ZH; ZH; ; ZH; J; ;
70; tʃ; CH; CH; C; TSH; ; CH;
71; dʒ; JH; JH; G; DZH; ; ;
72
73; j; Y; Y; J; J; Y; J; J
74; ɲ; ; ; GN; ; GN; NY;
75; ŋ; NG; NG; ; NG; NG; ; NG
76; k; K; K; K; K; K; K; K
77; ɡ; G; G; GH; G; G; G; G
78; x; ; ; ; X; ; X; X
79; ɣ; ; ; ; ; ; GG; GH
80; ç; ; ; ; CC; ; ;
81; ʁ; ; ; ; R; R; ;
82; h; HH; HH; ; H; ; ; H
83; w; W; W; W; ; W; W;
84; ʍ; ; ; ; ; ; ;
85; ɥ; ; ; ; ; UY; ;
86; ʎ; ; ; GL; ; ; LL;
87; ts; ; ; TS; TS; ; ;
88; dz; ; ; DZ; ; ; ;
89; pf; ; ; ; PF; ; ;
90; ʔ; ; ; ; Q; ; ;
91
92; ʋ; ; ; ; ; ; ; W
93; β; ; ; ; ; ; BH;
94; ʝ; ; ; ; ; ; YY;
95; ɦ; ; ; ; ; ; ; HH
96; pː; ; ; PP; ; ; ;
97; bː; ; ; BB; ; ; ;
98; tː; ; ; TT; ; ; ;
99; dː; ; ; DD; ; ; ;
100; kː; ; ; KK; ; ; ;
101; ɡː; ; ; GG; ; ; ;
102; fː; ; ; FF; ; ; ;
103; vː; ; ; VV; ; ; ;
104; sː; ; ; SS; ; ; ;
105; ʃː; ; ; SSH; ; ; ;
106; mː; ; ; MM; ; ; ;
107; nː; ; ; NN; ; ; ;
108; lː; ; ; LL; ; ; ;
109
110; rː; ; ; RR; ; ; ;
111; ɲː; ; ; GGN; ; ; ;
112; ʎː; ; ; GGL; ; ; ;
113; ttʃ; ; ; CC; ; ; ;
114; ddʒ; ; ; GGJ; ; ; ;
115; tts; ; ; TTS; ; ; ;
116; ddz; ; ; DDZ; ; ; ;
117; n̩; EN; EN; ; EN; ; ;
118; l̩; EL; EL; ; EL; ; ;
119; m̩; EM; EM; ; EM; ; ;
120; pʰ; ; ; ; ; ; ;
121; tʰ; ; ; ; ; ; ;
122; kʰ; ; ; ; ; ; ;
123; ɐ̃; ; ; ; ; ; ;
124; ʀ; ; ; ; RR; ; ;
125; χ; ; ; ; XX; ; JJ;
126; ɨ; ; ; ; ; ; ;
127; ʉ; ; ; ; ; ; ;
128; ɯ; ; ; ; ; ; ;
129; ɤ; ; ; ; ; ; ;
130; ɵ; ; ; ; ; ; ;
131; ɘ; ; ; ; ; ; ;
132; ɞ; ; ; ; ; ; ;
133; ɶ; ; ; ; ; ; ;
134; ʈ; ; ; ; ; ; ;
135; ɖ; ; ; ; ; ; ;
136; ɳ; ; ; ; ; ; ;
137; ɽ; ; ; ; ; ; ;
138; ʂ; ; ; ; ; ; ;
139; ʐ; ; ; ; ; ; ;
140; ɕ; ; ; ; ; ; ;
141; ʑ; ; ; ; ; ; ;
142; ʕ; ; ; ; ; ; ;
)";
}  // namespace

// Type and number must both match, so another number under the same type fails too. On false
// `octets` is left as it was, and the caller has to test the answer before using it.
bool ChercherRessource(const std::string& type, int numero, std::string& octets) {
  if (type != kTypePhonetique || numero != kRessourcePhonetique) return false;
  // The conversion runs once, on the first matching request, and the result lives until the
  // program ends; initialising a local static is also protected when two threads arrive together.
  static const std::string table = Utf8VersPhonetique(kTable);
  // The caller gets its own copy and may change it without touching the shared table.
  octets = table;
  return true;
}
