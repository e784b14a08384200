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
#include <optional>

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

} // namespace

struct TFrmOpzioni::Row
{
    const char* control;
    Kind kind;
    Option option;                              // the line the row is stored on
    std::optional<Option> readFrom = {};        // read from another option's line than the stored one
    int minimum = INT_MIN;                      // numbers below it are shown as it
    int least = INT_MIN;                        // numbers below it are stored as `replacement`
    const char* replacement = nullptr;          // and shown so as the window hides
    void (TFrmOpzioni::*afterLoad)() = nullptr; // what the loaded value brings about in other controls
};

// The settings in the order the window reads them; each is stored as its option's line.
const TFrmOpzioni::Row* TFrmOpzioni::SettingsRows(std::size_t& count)
{
    using R = TFrmOpzioni::Row;
    using O = Option;
    static const R rows[] = {
        {"Rb1", Kind::Radio, O::CardLock},
        {"Rb2", Kind::Radio, O::CardClose},
        {"Rb3", Kind::Radio, O::ProgramClose},
        {"Edit1", Kind::Number, O::TimeProgramClose, {}, 1, 1, "5"},
        // The clipboard cleared at the program's end takes the countdown's controls away.
        {"Rb4", Kind::Radio, O::ClipboardClearProgramClose, {}, INT_MIN, INT_MIN, nullptr, &TFrmOpzioni::Rb4Loaded},
        {"Rb5", Kind::Radio, O::TimeClipboardClear},
        {"Edit2", Kind::Number, O::TimeSecondClipboardClear, {}, 15, 15, "15"},
        {"Cb1", Kind::Check, O::ClipboardValuesClearProgramClose},
        {"Cb2", Kind::Check, O::CryptAllPasswordMemory},
        {"Cb3", Kind::Check, O::CardLockIconProgram},
        {"Cb4", Kind::Check, O::TailPrintClear},
        {"Cb5", Kind::Check, O::FilesCryptingArchive},
        {"Cb6", Kind::Check, O::CardCryptingArchive},
        {"Cb7", Kind::Check, O::MasterKeyCrypt},
        {"Cb8", Kind::Check, O::NivloControl},
        {"Cb9", Kind::Check, O::CardLockWindowsDesktop},
        {"Lab_cifra", Kind::Flag, O::ShellDouble1},
        {"Lab_scheda", Kind::Flag, O::ShellDouble2},
        {"Rb6", Kind::Radio, O::ApplicationMinimize},
        {"Cb10", Kind::Check, O::DefaultColorResource},
        {"Cb11", Kind::Check, O::DefaultFontResource},
        {"Cb12", Kind::Check, O::IconGroupPopupMenu},
        {"Cb13", Kind::Check, O::IconPasswordPopupMenu},
        {"Cb14", Kind::Check, O::IconTrayMenu},
        {"Cblevel", Kind::Choice, O::CompressionLevel},
        {"Edit3", Kind::Number, O::FileSizeCompression},
        {"Cb15", Kind::Check, O::CompressionRandomPassword},
        {"Cb16", Kind::Check, O::CompressionPasswordFile},
        {"Cb17", Kind::Check, O::AntiBruteForceCard},
        {"Cb18", Kind::Check, O::AntiBruteForceFile},
        {"Cb19", Kind::Check, O::DisplayLockAlgorithm},
        {"Cb20", Kind::Check, O::FilePasswordListTemporary},
        // Without the temporary list there is nothing to delete from it.
        {"Cb21", Kind::Check, O::PasswordListTemporaryDelete, {}, INT_MIN, INT_MIN, nullptr, &TFrmOpzioni::Cb20Click},
        {"Lab_string", Kind::Text, O::AntiBruteForceString},
        // The dictionary to update is read from the password editor's line.
        {"Cbdiz", Kind::Choice, O::OptionsDictionary, O::PasswordDictionary},
        {"Cbackup", Kind::Choice, O::BackupCompressionLevel},
    };
    count = std::size(rows);
    return rows;
}

QString TFrmOpzioni::*TFrmOpzioni::FlagOf(const Row& row)
{
    return qstrcmp(row.control, "Lab_cifra") == 0 ? &TFrmOpzioni::Lab_cifra : &TFrmOpzioni::Lab_scheda;
}

void TFrmOpzioni::SetRadio(QRadioButton* radio, bool checked)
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

void TFrmOpzioni::Rb4Loaded()
{
    if (Rb4->isChecked())
        Rb4Click();
}

void TFrmOpzioni::LoadRow(const Row& row)
{
    const OptionsFile& options = m_host.options;
    const Option read = row.readFrom.value_or(row.option);
    QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    switch (row.kind) {
    case Kind::Check:
        static_cast<QCheckBox*>(control)->setChecked(readOptionFlag(options, read));
        break;
    case Kind::Radio:
        SetRadio(static_cast<QRadioButton*>(control), readOptionFlag(options, read));
        break;
    case Kind::Number: {
        int value = readOptionNumber(options, read);
        if (value < row.minimum)
            value = row.minimum;
        static_cast<QLineEdit*>(control)->setText(QString::number(value));
        break;
    }
    case Kind::Flag:
        this->*FlagOf(row) = readOptionFlag(options, read) ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Kind::Choice: {
        auto* box = static_cast<QComboBox*>(control);
        const int value = readOptionNumber(options, read);
        box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
        break;
    }
    case Kind::Text: {
        QString builtIn = OptionsFile::builtInAntiBruteForceString();
        if (builtIn.startsWith(QLatin1Char(' ')))
            builtIn.remove(0, 1);
        Lab_string->setText(QLatin1Char(' ') + readOptionText(options, read, builtIn));
        break;
    }
    }
    if (row.afterLoad)
        (this->*row.afterLoad)();
}

std::optional<QString> TFrmOpzioni::RowValue(const Row& row) const
{
    QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    switch (row.kind) {
    case Kind::Check:
        return optionFlagText(static_cast<QCheckBox*>(control)->isChecked());
    case Kind::Radio:
        return optionFlagText(static_cast<QRadioButton*>(control)->isChecked());
    case Kind::Number:
        return static_cast<QLineEdit*>(control)->text();
    case Kind::Flag:
        return optionFlagText(this->*FlagOf(row) == QLatin1String("1"));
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
    const Row* rows = SettingsRows(count);
    for (std::size_t i = 0; i < count; ++i)
        LoadRow(rows[i]);
    ShowColourSwatches();
}

void TFrmOpzioni::ReplaceOption(Option option, const QString& value)
{
    (void)writeOption(m_host.options, option, value);
}

bool TFrmOpzioni::SaveOptions()
{
    std::size_t count = 0;
    const Row* rows = SettingsRows(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!rows[i].replacement)
            continue;
        auto* edit = findChild<QLineEdit*>(QLatin1String(rows[i].control));
        if (edit->text().isEmpty() || edit->text().toInt() < rows[i].least)
            edit->setText(QLatin1String(rows[i].replacement));
    }
    bool replaced = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::optional<QString> value = RowValue(rows[i]))
            replaced = writeOption(m_host.options, rows[i].option, *value) && replaced;
    }
    return m_host.options.save() && replaced;
}

} // namespace tarvonel
