#pragma once

#include "ui/DialogBase.h"

#include <QString>

#include <functional>

class QClipboard;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tarvonel {

class LanguageTable;

// The clipboard viewer "Vedi clipboard": shows what the clipboard holds and follows its changes, so
// that the user sees a copied secret go when the countdown clears it. A text marked as a secret is
// shown as a row of dots, never in clear.
class TFrmClipbo : public TDialogBase
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 37;
    // The least size of the window; a larger font or a longer translation makes it larger.
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 320;
    // What stands for a secret text.
    static QString SecretPlaceholder();

    TFrmClipbo(const LanguageTable& language, std::function<void(int context)> showHelp, QWidget* parent = nullptr);
    ~TFrmClipbo() override;

    // The text the viewer shows (empty while it shows a picture or nothing), and whether it shows a picture.
    QString ShownText() const;
    bool ShowsImage() const;

private:
    void FormShow() override;
    void SbCloseClick();
    void SbHelpClick();
    void ShowClipboard();

    QClipboard* m_clipboard;

    QWidget* Header;
    QLabel* Image1;
    QLabel* Label1; // title
    QLabel* Label2; // subtitle
    QStackedWidget* ClipboardViewer1;
    QPlainTextEdit* m_text;
    QLabel* m_image;
    QPushButton* SbClose;
    QPushButton* SbHelp;
};

} // namespace tarvonel
