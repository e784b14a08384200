/*
 * Builds a box where text typed into a TNivloEdit is shown together with its length and its
 * current cipher text. Two signals drive the display: a changed visible text runs Edit1Change for
 * the counter, a changed hidden text runs Edit2Change for the cipher line. Choosing a key size, or
 * entering or leaving the tab, clears the field and sets the size on the cipher, so each trial
 * starts empty.
 */
#include "NivloTest.h"

#include "ui/NivloEdit.h"
#include "crypto/StringCipher.h"
#include "ui/LanguageMap.h"
#include "appdata/LanguageTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace tarvonel {

namespace {

struct KeySizeItem
{
    const char* caption;
    TLbKeySizeRDL size;
};

// The position is also the button id, so entry 0 must stay the 256 bit size that ResetKeySize
// selects.
constexpr std::array<KeySizeItem, 3> kKeySizes = {{{"256", ks256}, {"192", ks192}, {"128", ks128}}};

} // namespace

TNivloTest::TNivloTest(TLbRijndael& nivlo, NivloKeyMaterial& material, QWidget* parent)
    : QWidget(parent), m_nivlo(nivlo)
{
    setObjectName(QStringLiteral("NivloTest"));
    Gb_nivlo = new QGroupBox(QStringLiteral("     Nivlo test: anti memory dump"), this);
    Gb_nivlo->setObjectName(QStringLiteral("Gb_nivlo"));

    Label_max = new QLabel(QStringLiteral("Max 15 chr"), Gb_nivlo);
    Label_max->setObjectName(QStringLiteral("Label_max"));
    Edit1 = new TNivloEdit(Gb_nivlo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->UseCipher(m_nivlo);
    Edit1->SetRollingKey(material);
    Edit1->SetLimit(kLimit);
    Edit1->SetMasked(true);
    Edit1->installEventFilter(this);
    Cb1 = new QCheckBox(QStringLiteral("Nivlo"), Gb_nivlo);
    Cb1->setObjectName(QStringLiteral("Cb1"));
    Cb1->setChecked(true);
    Lab_num = new QLabel(Gb_nivlo);
    Lab_num->setObjectName(QStringLiteral("Lab_num"));
    Lab_num->setTextFormat(Qt::PlainText);
    Lab_num->setAlignment(Qt::AlignCenter);
    // Sized for three digits, so the counter keeps its width when it goes from 9 to 10.
    Lab_num->setFixedWidth(Lab_num->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14);
    Lab_num->setFixedHeight(Edit1->sizeHint().height());
    Lab_rdl = new QLabel(Gb_nivlo);
    Lab_rdl->setObjectName(QStringLiteral("Lab_rdl"));
    Lab_rdl->setTextFormat(Qt::PlainText);
    // Up to 15 characters make one block after the first: 44 Base64 characters, one line.
    Lab_rdl->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Two 16-byte blocks are 32 bytes, which Base64 turns into 11 groups of 4 characters. With the
    // leading space that Edit2Change adds this makes 45, so 46 leaves one to spare.
    Lab_rdl->setMinimumWidth(Lab_rdl->fontMetrics().horizontalAdvance(QString(46, QLatin1Char('W'))) + 8);
    Lab_rdl->setMinimumHeight(Lab_rdl->fontMetrics().height() + 8);
    Lab_rdl->setFrameShape(QFrame::StyledPanel);

    Radiog = new QGroupBox(QStringLiteral("Bit Key"), Gb_nivlo);
    Radiog->setObjectName(QStringLiteral("Radiog"));
    SetHint(Radiog, QStringLiteral("|Algoritmo di Rijndael: selezionare la chiave di cifratura per il nivlo test"));
    m_sizes = new QButtonGroup(this);
    auto* radios = new QVBoxLayout(Radiog);
    for (std::size_t i = 0; i < kKeySizes.size(); ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kKeySizes[i].caption), Radiog);
        item->setObjectName(QStringLiteral("Radiog_%1").arg(kKeySizes[i].caption));
        m_sizes->addButton(item, static_cast<int>(i));
        radios->addWidget(item);
    }
    m_sizes->button(0)->setChecked(true);

    // The limit over its field, the mode switch under it, the key sizes beside them and the cipher
    // text across the foot of the box.
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(Edit1, 1);
    fieldRow->addWidget(Lab_num);
    auto* field = new QVBoxLayout;
    field->setSpacing(4);
    field->addWidget(Label_max);
    field->addLayout(fieldRow);
    field->addWidget(Cb1);
    field->addStretch(1);
    auto* grid = new QGridLayout(Gb_nivlo);
    grid->addLayout(field, 0, 0);
    grid->addWidget(Radiog, 0, 1);
    grid->addWidget(Lab_rdl, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Gb_nivlo);

    // The clicked signal is not emitted by setChecked, so TabSheet5Show can tick the box without
    // moving the focus here.
    connect(Cb1, &QCheckBox::clicked, this, [this](bool on) {
        Edit1->SetMasked(on);
        Edit1->setFocus();
        // Puts the cursor after the text without selecting it, so typing goes on at the end.
        Edit1->end(false);
    });
    connect(m_sizes, &QButtonGroup::idClicked, this, &TNivloTest::RadiogClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TNivloTest::Edit1Change);
    connect(Edit1, &TNivloEdit::HiddenTextChanged, this, &TNivloTest::Edit2Change);

    LanguageTable italian;
    ApplyTexts(italian);
    ResetKeySize();
    // No signal has reached the handlers yet, so both run once by hand and the counter starts at 0
    // instead of blank.
    Edit1Change();
    Edit2Change();
}

void TNivloTest::SetCancelClipboardCountdown(std::function<void()> cancel)
{
    m_cancelClipboardCountdown = std::move(cancel);
}

void TNivloTest::ApplyTexts(const LanguageTable& language)
{
    const QString title = language.text(122, QStringLiteral("Premere Esc per annullare la digitazione"));
    const QString instruction = language.text(123, QStringLiteral("Digitare un valore per il Nivlo test"));
    Edit1->setToolTip(PlainToolTip(title + QLatin1Char('\n') + instruction));
    Edit1->setStatusTip(instruction);
}

bool TNivloTest::eventFilter(QObject* watched, QEvent* event)
{
    // The callback is optional: an empty one is skipped, as calling it would throw. The key press
    // is not used up, so the field still receives it.
    if (watched == Edit1 && event->type() == QEvent::KeyPress && m_cancelClipboardCountdown)
        m_cancelClipboardCountdown();
    return QWidget::eventFilter(watched, event);
}

void TNivloTest::ResetKeySize()
{
    m_sizes->button(0)->setChecked(true);
    // Checking the button in code does not emit idClicked, so RadiogClick does not run and the
    // cipher needs its own call to match the button.
    m_nivlo.SetKeySize(ks256);
}

void TNivloTest::TabSheet5Show()
{
    Edit1->Clear();
    Edit1->SetMasked(true);
    Cb1->setChecked(true);
    ResetKeySize();
    Edit2Change();
}

// Also runs on a move between two other tabs. Masking and Cb1 are left as they are, since
// TabSheet5Show sets both on the next visit.
void TNivloTest::TabSheet5Exit()
{
    Edit1->Clear();
    ResetKeySize();
    Edit2Change();
}

void TNivloTest::RadiogClick(int item)
{
    // Guards the array lookup below: an id outside 0 to 2 changes nothing.
    if (item < 0 || item >= static_cast<int>(kKeySizes.size()))
        return;
    m_sizes->button(item)->setChecked(true);
    // Only the size changes: the cipher takes the matching part of the key it holds.
    m_nivlo.SetKeySize(kKeySizes[static_cast<std::size_t>(item)].size);
    // The typed text is dropped with the old size, so a trial does not mix two sizes.
    Edit1->Clear();
    Edit2Change();
    Edit1->setFocus();
}

QString TNivloTest::KeySizeText() const
{
    const int item = m_sizes->checkedId();
    // checkedId is -1 when no button is checked; the first caption, 256, is then used.
    return QString::fromLatin1(kKeySizes[static_cast<std::size_t>(item < 0 ? 0 : item)].caption);
}

void TNivloTest::Edit1Change()
{
    const int count = Edit1->Length();
    Lab_num->setText(QString::number(count));
    // The digits turn red on reaching the limit; one character fewer is still lime.
    Lab_num->setStyleSheet(count >= kLimit ? QStringLiteral("QLabel { background-color: black; color: red; }")
                                           : QStringLiteral("QLabel { background-color: black; color: lime; }"));
}

void TNivloTest::Edit2Change()
{
    const std::string& hidden = Edit1->HiddenText();
    // An empty field or one with masking off shows no cipher text. Hint and cursor go as well, so
    // nothing stays from earlier input.
    if (hidden.empty() || !Edit1->IsMasked() || Edit1->Length() == 0) {
        Lab_rdl->clear();
        SetHint(Lab_rdl, QString());
        Lab_rdl->unsetCursor();
        return;
    }
    // String-cipher text is Base64: plain ASCII.
    Lab_rdl->setText(QLatin1Char(' ') + QString::fromLatin1(hidden.data(), static_cast<qsizetype>(hidden.size())));
    SetHint(Lab_rdl, QStringLiteral("|Test: Tarvonel Nivlo Algorithm with the Rijndael ") + KeySizeText() +
                         QStringLiteral(" Bit Key CBC Cipher Mode"));
    Lab_rdl->setCursor(Qt::CrossCursor);
}

} // namespace tarvonel
