// The settings of the options window as one table of rows: each row's control, options line and
// how it is read and written.
#include "Opzioni.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <climits>
#include <string_view>

namespace tarvonel {

namespace {

enum class Kind {
    Check,  // a check box: "True" or "False"
    Radio,  // a radio button: "True" or "False"
    Number, // a digits-only edit: its text
    Flag,   // a hidden "1"/"0" flag: "True" or "False"
    Choice, // a drop-down list: its index; no selection leaves the line alone
    Text,   // the anti-brute-force label: its text
};

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

struct TFrmOpzioni::Row
{
    const char* control;
    Kind kind;
    int line;
    const char* prefix; // the line up to its value, blanks as written
    const char* readDefault;
    const char* readKey = nullptr; // read from another key than the written one
    int minimum = INT_MIN;         // numbers below it are shown as it
};

// The settings in the order the window reads them; each is stored as its line text.
const TFrmOpzioni::Row* TFrmOpzioni::settingsRows(std::size_t& count)
{
    using R = TFrmOpzioni::Row;
    static const R rows[] = {
        {"Rb1", Kind::Radio, 26, "TarvoOptionsCardLock = ", "True"},
        {"Rb2", Kind::Radio, 27, "TarvoOptionsCardClose = ", "False"},
        {"Rb3", Kind::Radio, 28, "TarvoOptionsProgramClose = ", "False"},
        {"Edit1", Kind::Number, 29, "TarvoOptionsTimeProgramClose = ", "10", nullptr, 1},
        {"Rb4", Kind::Radio, 30, "TarvoOptionsClipboardClearProgramClose = ", "False"},
        {"Rb5", Kind::Radio, 31, "TarvoOptionsTimeClipboardClear = ", "False"},
        {"Edit2", Kind::Number, 32, "TarvoOptionsTimeSecondClipboardClear = ", "15", nullptr, 15},
        {"Cb1", Kind::Check, 33, "TarvoOptionsClipboardValuesClearProgramClose = ", "True"},
        {"Cb2", Kind::Check, 34, "TarvoOptionsCryptAllPasswordMemory = ", "True"},
        {"Cb3", Kind::Check, 35, "TarvoOptionsCardLockIconProgram = ", "True"},
        {"Cb4", Kind::Check, 36, "TarvoOptionsTailPrintClear  = ", "True"},
        {"Cb5", Kind::Check, 37, "TarvoOptionsFilesCriptyngArchive = ", "True"},
        {"Cb6", Kind::Check, 38, "TarvoOptionsCardCriptyngArchive = ", "True"},
        {"Cb7", Kind::Check, 44, "TarvoOptionsMasterKeyCrypt  = ", "True"},
        {"Cb8", Kind::Check, 45, "TarvoNivloAlgorithmControl = ", "True"},
        {"Cb9", Kind::Check, 46, "TarvoOptionsCardLockWindowsDesktop = ", "False"},
        {"Lab_cifra", Kind::Flag, 39, "TarvoopziExstensionShellDouble1 = ", "True"},
        {"Lab_scheda", Kind::Flag, 40, "TarvoopziExstensionShellDouble2 = ", "True"},
        {"Rb6", Kind::Radio, 43, "TarvoopziApplicationMinimize = ", "False"},
        {"Cb10", Kind::Check, 64, "TarvoDefaultColorResource = ", "True"},
        {"Cb11", Kind::Check, 65, "TarvoDefaultFontResource = ", "True"},
        {"Cb12", Kind::Check, 84, "TarvoDisplayIconGroupPopMenu = ", "True"},
        {"Cb13", Kind::Check, 85, "TarvoDisplayIconPasswordPopMenu = ", "True"},
        {"Cb14", Kind::Check, 86, "TarvoDisplayIconTryBarPopMenu  = ", "True"},
        {"Cblevel", Kind::Choice, 23, "TarvoCompressionLevelAlgorithm = ", "0"},
        {"Edit3", Kind::Number, 24, "TarvoFileSizeCompression = ", "7000"},
        {"Cb15", Kind::Check, 87, "TarvoCompressionRandomPassword = ", "True"},
        {"Cb16", Kind::Check, 88, "TarvoCompressionPasswordFile = ", "True"},
        {"Cb17", Kind::Check, 90, "TarvoMasterKeyCardAntiBruteForceAttack = ", "True"},
        {"Cb18", Kind::Check, 91, "TarvoMasterKeyFileAntiBruteForceAttack = ", "True"},
        {"Cb19", Kind::Check, 25, "TarvoDisplayLockAlgorithm = ", "True"},
        {"Cb20", Kind::Check, 92, "TarvoFilePasswordListTemporary = ", "True"},
        {"Cb21", Kind::Check, 93, "TarvoPasswordListTemporaryDelete = ", "True"},
        {"Lab_string", Kind::Text, 89, "TarvoStringAntiBruteForceAttack = ", nullptr},
        {"Cbdiz", Kind::Choice, 97, "TarvoOptionsDictionaryActive = ", "0", "TarvoPasswordictionaryActive"},
        {"Cbackup", Kind::Choice, 98, "TarvoBackupCompressionLevelAlgorithm = ", "0"},
    };
    count = std::size(rows);
    return rows;
}

namespace {

QString keyOf(const TFrmOpzioni::Row& row)
{
    if (row.readKey)
        return QLatin1String(row.readKey);
    const QString prefix = QLatin1String(row.prefix);
    return prefix.left(prefix.indexOf(QLatin1Char('='))).trimmed();
}

} // namespace

QString TFrmOpzioni::*TFrmOpzioni::flagOf(const Row& row)
{
    return qstrcmp(row.control, "Lab_cifra") == 0 ? &TFrmOpzioni::Lab_cifra : &TFrmOpzioni::Lab_scheda;
}

void TFrmOpzioni::setRadio(QRadioButton* radio, bool checked)
{
    // Unchecking needs the group open for a moment: a stored "False" unchecks, as the line says.
    QButtonGroup* group = radio->group();
    if (group)
        group->setExclusive(false);
    if (checked && group) {
        for (QAbstractButton* other : group->buttons())
            other->setChecked(false);
    }
    radio->setChecked(checked);
    if (group)
        group->setExclusive(true);
}

void TFrmOpzioni::loadRow(const Row& row)
{
    const OptionsFile& options = m_host.options;
    const QString key = keyOf(row);
    QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    switch (row.kind) {
    case Kind::Check:
        static_cast<QCheckBox*>(control)->setChecked(options.readBool(key, qstrcmp(row.readDefault, "True") == 0));
        break;
    case Kind::Radio:
        setRadio(static_cast<QRadioButton*>(control), options.readBool(key, qstrcmp(row.readDefault, "True") == 0));
        break;
    case Kind::Number: {
        int value = options.readInt(key, QByteArray(row.readDefault).toInt());
        if (value < row.minimum)
            value = row.minimum;
        static_cast<QLineEdit*>(control)->setText(QString::number(value));
        break;
    }
    case Kind::Flag:
        this->*flagOf(row) =
            options.readBool(key, qstrcmp(row.readDefault, "True") == 0) ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Kind::Choice: {
        auto* box = static_cast<QComboBox*>(control);
        const int value = options.readInt(key, QByteArray(row.readDefault).toInt());
        box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
        break;
    }
    case Kind::Text: {
        QString builtIn = OptionsFile::builtInAntiBruteForceString();
        if (builtIn.startsWith(QLatin1Char(' ')))
            builtIn.remove(0, 1);
        Lab_string->setText(QLatin1Char(' ') + options.readString(key, builtIn));
        break;
    }
    }
}

std::optional<QString> TFrmOpzioni::rowValue(const Row& row) const
{
    QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    switch (row.kind) {
    case Kind::Check:
        return trueFalse(static_cast<QCheckBox*>(control)->isChecked());
    case Kind::Radio:
        return trueFalse(static_cast<QRadioButton*>(control)->isChecked());
    case Kind::Number:
        return static_cast<QLineEdit*>(control)->text();
    case Kind::Flag:
        return trueFalse(this->*flagOf(row) == QLatin1String("1"));
    case Kind::Choice: {
        const int index = static_cast<QComboBox*>(control)->currentIndex();
        if (index < 0)
            return std::nullopt;
        return QString::number(index);
    }
    case Kind::Text:
        return Lab_string->text();
    }
    return std::nullopt;
}

void TFrmOpzioni::LoadOptions()
{
    (void)m_host.options.load();
    std::size_t count = 0;
    const Row* rows = settingsRows(count);
    for (std::size_t i = 0; i < count; ++i) {
        loadRow(rows[i]);
        if (rows[i].control == std::string_view("Rb4") && Rb4->isChecked()) {
            Cb1->setEnabled(false);
            Cb1->setChecked(false);
            Edit2->setEnabled(false);
        }
    }
    Cb21->setEnabled(Cb20->isChecked());
    if (!Cb21->isEnabled())
        Cb21->setChecked(false);
    showColourSwatches();
}

void TFrmOpzioni::replaceLine(int line, const QString& lineText)
{
    (void)m_host.options.replaceLine(line, lineText);
}

bool TFrmOpzioni::SaveOptions()
{
    std::size_t count = 0;
    const Row* rows = settingsRows(count);
    bool replaced = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::optional<QString> value = rowValue(rows[i]))
            replaced = m_host.options.replaceLine(rows[i].line, QLatin1String(rows[i].prefix) + *value) && replaced;
    }
    return m_host.options.save() && replaced;
}

} // namespace tarvonel
