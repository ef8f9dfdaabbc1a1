#include "tracking/names/NomEleve.h"

#include <algorithm>
#include <cstdio>

#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/CodePage.h"
#include "platform/text/Font.h"
#include "screens/app/AppBase.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/fonts/PoliceChamp.h"
#include "screens/msgbox/Information.h"

namespace {

void EnregistrerModeleNomEleve() {
  ModeleDialogue m;
  m.titre = "Dialog";
  m.cx = 240;
  m.cy = 96;
  m.controles = {
      // The right-aligned prompt stands before the field, on its line.
      {CNomEleve::IDC_INVITE, "", 7, 24, 88, 12, false, true},
      {CNomEleve::IDC_NOM, "", 99, 22, 134, 12, true, true},
      {1, "OK", 60, 62, 25, 27, true, true},
      {2, "ANNULER", 108, 62, 25, 27, true, true},
      {CNomEleve::IDC_AIDE, "AIDE", 156, 62, 25, 27, true, false},
  };
  EnregistrerModele(CNomEleve::IDD, std::move(m));
}

// The prompt's font: font 0 of the table, the one a new text window takes, so that its size
// follows the display set as the screens' texts do. The name is typed in it too, the size the
// template's 10 points give the dialog's own units.
const CPolice& PoliceNomEleve() { return TheTablePolices()[0]; }

}  // namespace

// --- the field

CChampNom::CChampNom() {
  SetMultiLine(false);
  SetLimitText(kLongueurMax);
  SetBorder(true);
  // Any character can be typed and is shown as typed; the dialog then says which ones the list
  // cannot hold, instead of the field dropping them unseen.
  SetCodePage(kPageUtf8);
  SetFieldFont(PoliceDeChamp(PoliceNomEleve()));
}

// --- the dialog

CNomEleve::CNomEleve(const std::string& dossier, ui::Window* parent)
    : CDialogue256((EnregistrerModeleNomEleve(), IDD), parent), m_liste(dossier, TheResourceStrings().GetCodePage()) {}

CNomEleve::~CNomEleve() = default;

int CNomEleve::DoModal(ui::Window* owner) {
  if (!CreerDossiers(m_liste.GetDossier())) return ui::IDCANCEL;
  return CDialogue256::DoModal(owner);
}

bool CNomEleve::OnInitDialog() {
  CDialogue256::OnInitDialog();
  SetWindowText(ChargerChaine(kTexteTitre));
  if (ui::Window* c = GetDlgItem(IDC_INVITE)) m_rectTexte = c->GetRectInParent();
  const CPolice& police = PoliceNomEleve();
  const std::string invite = ChargerChaine(kTexteInvite);
  constexpr int kMarge = 2;  // the layout's margins on either side
  m_texte.SetMarges(kMarge, kMarge, 0, 0);
  m_texte.SetCouleurs(teinte::Palette(teinte::kTexte), CTexte::kAucuneCouleur, CTexte::kAucuneCouleur);
  // The prompt keeps its line whatever its language and the display set: its place grows to the
  // text's width and the field gives up what it takes. The width is the one the layout finds, word
  // by word, at the widest place the prompt may take: the whole text measured at once is narrower
  // with the real faces, and the prompt then broke before its last word.
  gfx::Rect rectChamp;
  if (ui::Window* c = GetDlgItem(IDC_NOM)) rectChamp = c->GetRectInParent();
  if (police.IsValide() && !rectChamp.IsEmpty()) {
    const int ecart = rectChamp.left - m_rectTexte.right;
    const int borne = (rectChamp.right - m_rectTexte.left) * 3 / 5;
    m_texte.SetMiseEnPage(std::max(borne, m_rectTexte.Width()), m_rectTexte.Height(), false, 2, false, true);
    const int voulu = m_texte.Composer(invite, &police, 0, false).cx + 2 * kMarge;
    const int plusLarge = std::min(voulu, borne);
    if (plusLarge > m_rectTexte.Width()) {
      m_rectTexte.right = m_rectTexte.left + plusLarge;
      rectChamp.left = m_rectTexte.right + ecart;
    }
  }
  m_texte.SetMiseEnPage(m_rectTexte.Width(), m_rectTexte.Height(), false, 2, false, true);  // right-aligned
  if (police.IsValide()) {
    m_texte.SetPolice(police);
    m_texte.Composer(invite, &police, 0, false);
  }
  m_btnAnnuler.RemplacerControle(2, this);
  m_btnOK.RemplacerControle(1, this);
  // The help button stays in its place, disabled: hidden, it left OK and cancel off the middle.
  if (m_btnInutile.RemplacerControle(IDC_AIDE, this)) {
    m_btnInutile.EnableWindow(false);
  } else if (ui::Window* aide = GetDlgItem(IDC_AIDE)) {
    aide->ShowWindow(ui::SW_HIDE);
  }
  if (ui::Window* c = GetDlgItem(IDC_NOM)) {
    c->DestroyWindow();
    m_champ = std::make_unique<CChampNom>();
    m_champ->Create(this, rectChamp, IDC_NOM, "", true);
    m_champ->SetFocus();
  }
  return false;
}

void CNomEleve::DessinerContenu(gfx::Canvas& dc) {
  if (m_rectTexte.IsEmpty()) return;
  gfx::Canvas c(dc);
  c.IntersectClip(m_rectTexte);
  m_texte.Dessiner(c, m_rectTexte.left, m_rectTexte.top);
}

bool CNomEleve::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  if (ui::UINT(ui::LOWORD(w)) == IDC_AIDE) {
    if (AppBase* a = GetAppBase()) a->WinHelp(IDD, HELP_CONTEXT);
    return true;
  }
  return CDialogue256::OnCommand(w, l);
}

bool CNomEleve::ChercherEleve(const std::string& nom) {
  std::string code;
  m_bListeIllisible = false;
  const auto r = m_liste.Chercher(nom, code);
  m_bListeIllisible = r == Eleves::ListeEleves::Recherche::illisible;
  if (r != Eleves::ListeEleves::Recherche::trouve) return false;
  m_strCode = code;
  m_strDossierEleve = m_liste.DossierEleve(code);
  return true;
}

bool CNomEleve::AjouterEleve(const std::string& nom) {
  const std::string code = m_liste.AjouterEleve(nom);
  if (code.empty()) return false;
  m_strCode = code;
  m_strDossierEleve = m_liste.DossierEleve(code);
  return true;
}

std::string CNomEleve::NommerCaracteres(unsigned codePage, const std::vector<std::string>& caracteres) {
  std::string noms;
  for (const std::string& c : caracteres) {
    if (!noms.empty()) noms += ", ";
    const std::u16string u = base::Utf8ToUtf16(c);
    const std::string octets = base::FromUtf16(codePage, u);
    const char16_t premier = u.empty() ? 0 : u[0];
    if (premier >= 0x20 && premier != 0x7F && base::ToUtf16(codePage, octets) == u) {
      noms += "\"" + octets + "\"";
      continue;
    }
    // The message is in the list's code page too: what it cannot show is named by its number.
    uint32_t point = premier;
    if (u.size() == 2) point = 0x10000 + ((uint32_t(u[0]) - 0xD800) << 10) + (uint32_t(u[1]) - 0xDC00);
    char nom[16];
    std::snprintf(nom, sizeof nom, "U+%04X", unsigned(point));
    noms += nom;
  }
  return noms;
}

void CNomEleve::OnOK() {
  // Blanks around the name are not part of it (a list key would lose them anyway).
  // A letter and the accent typed after it (as some input methods send them) are one character,
  // which the list's code page may hold.
  std::string tape = text::ComposeMarks(m_champ ? m_champ->GetWindowText() : std::string());
  tape.erase(0, tape.find_first_not_of(' '));
  tape.erase(tape.find_last_not_of(' ') + 1);
  m_strNom.clear();
  if (tape.empty()) {
    EndDialog(ui::IDCANCEL);
    return;
  }
  // The learner is told what the list cannot hold and types another name: nothing typed is
  // dropped or changed on the way, so what is kept is what the field shows.
  const unsigned page = TheResourceStrings().GetCodePage();
  const std::vector<std::string> refuses = Eleves::CaracteresRefuses(page, tape);
  if (!refuses.empty()) {
    // Each box takes this dialog's place while it is open, so no edge of the dialog shows behind.
    ShowWindow(ui::SW_HIDE);
    MessageInfoComplement(kTexteNomRefuse, NommerCaracteres(page, refuses), msgbox::MB_ICONEXCLAMATION);
    ShowWindow(ui::SW_SHOW);
    if (m_champ) m_champ->SetFocus();
    return;
  }
  const std::string nom = base::FromUtf8(page, tape);
  if (!Eleves::NomValable(nom)) {
    ShowWindow(ui::SW_HIDE);
    MessageInfo(kTexteNomDebut, msgbox::MB_ICONEXCLAMATION);
    ShowWindow(ui::SW_SHOW);
    if (m_champ) m_champ->SetFocus();
    return;
  }
  m_strNom = nom;
  if (!ChercherEleve(m_strNom)) {
    // A list that cannot be read was reported: adding to it could hand out a taken code.
    if (m_bListeIllisible) {
      EndDialog(ui::IDCANCEL);
      return;
    }
    ShowWindow(ui::SW_HIDE);
    const int reponse = MessageIdTitreIdTexte(kTexteTitreAjout, kTexteAjout, msgbox::MB_OKCANCEL);
    if (reponse != msgbox::IDOK) {
      ShowWindow(ui::SW_SHOW);
      if (m_champ) m_champ->SetFocus();
      return;
    }
    if (!AjouterEleve(m_strNom)) {
      EndDialog(ui::IDCANCEL);
      return;
    }
  }
  EndDialog(CreerDossiers(m_strDossierEleve) ? ui::IDOK : ui::IDCANCEL);
}
