#pragma once

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace tarvonel {

class LanguageTable;
class NivloKeyMaterial;
class TLbRijndael;
class TNivloEdit;

// The content of the main window's "Nivlo" tab: a masked field of at most 15 characters on the
// data module's Nivlo cipher, rolling key, with the cipher text shown as it changes at every key
// and a choice of the cipher's key size. Nothing of it is stored.
class TNivloTest : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLimit = 15;

    // The cipher and the key material must outlive the widget; the cipher is keyed at random now.
    TNivloTest(TLbRijndael& nivlo, NivloKeyMaterial& material, QWidget* parent = nullptr);

    // Run before every keystroke in the field (the main window's CancelClipboardCountdown).
    void SetCancelClipboardCountdown(std::function<void()> cancel);
    void ApplyTexts(const LanguageTable& language);

    // The tab is shown, left; a key size is chosen (0: 256, 1: 192, 2: 128 bits).
    void TabSheet5Show();
    void TabSheet5Exit();
    void RadiogClick(int item);

    TNivloEdit* Field() const { return Edit1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edit1Change();
    void Edit2Change();
    void ResetKeySize();
    QString KeySizeText() const;

    TLbRijndael& m_nivlo;
    std::function<void()> m_cancelClipboardCountdown;

    QGroupBox* Gb_nivlo;
    TNivloEdit* Edit1;
    QLabel* Label_max;
    QCheckBox* Cb1;
    QLabel* Lab_num;
    QGroupBox* Radiog;
    QButtonGroup* m_sizes;
    QLabel* Lab_rdl;
};

} // namespace tarvonel
