#pragma once
// How course-data code shows a message to the learner without knowing the screens: it names a text
// of the language library, the message-box style and an optional extra text (shown after a blank),
// and gets the button pressed. The shell installs the themed boxes as the sink at start-up; until
// then, and in tools, the default sink writes the text to standard error (and appends it to the file
// named by VLS_MESSAGE_LOG when that is set, so tests can read what was shown) and answers IDOK.
#include <optional>
#include <string>

// Message-box styles and answers, with the values of the window kit's (ui::MB_OK...): kept in their
// own namespace so that code using both never meets two unqualified MB_OK.
namespace msgbox {

// Styles: low four bits the buttons, bits 4-7 the icon.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_ABORTRETRYIGNORE = 0x02,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
};
// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

}  // namespace msgbox

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows text `idTexte` (followed by a blank and `complement` when given); answers the button.
  virtual int Afficher(unsigned idTexte, unsigned style, const std::optional<std::string>& complement) = 0;
};

// The default sink described above.
class StderrMessageSink : public MessageSink {
 public:
  int Afficher(unsigned idTexte, unsigned style, const std::optional<std::string>& complement) override;
};

// Installs `sink` (nullptr restores the default). The caller keeps ownership. Thread-safe.
void SetMessageSink(MessageSink* sink);
MessageSink& GetMessageSink();

// Shorthand: GetMessageSink().Afficher(...).
int AfficherMessage(unsigned idTexte, unsigned style = msgbox::MB_OK,
                    const std::optional<std::string>& complement = std::nullopt);
