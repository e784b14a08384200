#pragma once

#include "appdata/OptionsFile.h"

#include <QString>

#include <cstddef>
#include <iterator>

namespace tarvonel {

// The fixed lines of the options file that the program reads and writes, each once: its line
// number, its key, what a missing key reads as, and the blanks it is written with. The keys are the
// program's own spelling, which on a few lines differs from the template's (the template's line then
// reads as a missing key until the first save writes the line anew).
enum class Option {
    WindowState,
    PasswordDictionary,
    VandrelNumerical,
    VandrelMinuscule,
    VandrelCapital,
    VandrelSpecial,
    VandrelAscii,
    VandrelAnalysisList,
    VandrelLength,
    PasswordNivlo,
    OpenNivlo,
    FindGroup,
    FindCard,
    FindCaseSensitive,
    FindIdentity,
    FindWebSite,
    FindUsername,
    FindPassword,
    FindDateTime,
    FindPasswordGroup,
    CifraAlgorithm,
    CifraNivlo,
    CompressionLevel,
    FileSizeCompression,
    DisplayLockAlgorithm,
    CardLock,
    CardClose,
    ProgramClose,
    TimeProgramClose,
    ClipboardClearProgramClose,
    TimeClipboardClear,
    TimeSecondClipboardClear,
    ClipboardValuesClearProgramClose,
    CryptAllPasswordMemory,
    CardLockIconProgram,
    TailPrintClear,
    FilesCryptingArchive,
    CardCryptingArchive,
    ShellDouble1,
    ShellDouble2,
    ShellPopupMenu1,
    ShellPopupMenu2,
    ApplicationMinimize,
    MasterKeyCrypt,
    NivloControl,
    CardLockWindowsDesktop,
    GroupListColor,
    GroupListFont,
    GroupListFontColor,
    GroupListFontSize,
    GroupListBold,
    GroupListItalic,
    GroupListUnderline,
    GroupListStrikeOut,
    PasswordListColor,
    PasswordListFont,
    PasswordListFontColor,
    PasswordListFontSize,
    PasswordListBold,
    PasswordListItalic,
    PasswordListUnderline,
    PasswordListStrikeOut,
    WorkBlockPanelsColor,
    DefaultColorResource,
    DefaultFontResource,
    SoundFolder,
    SoundOpenProgram,
    SoundCloseProgram,
    SoundMenu,
    SoundLockCard,
    SoundMinimize,
    SoundRestore,
    SoundPopupMenu,
    SoundTrayMenu,
    SoundMessage,
    SoundClipboardWrite,
    SoundClipboardClear,
    SoundClipboardManualClear,
    SoundClipboardOpen,
    SoundCardAlgorithm,
    SoundAlphabet,
    SoundFileEncrypt,
    SoundFileDecrypt,
    IconGroupPopupMenu,
    IconPasswordPopupMenu,
    IconTrayMenu,
    CompressionRandomPassword,
    CompressionPasswordFile,
    AntiBruteForceString,
    AntiBruteForceCard,
    AntiBruteForceFile,
    FilePasswordListTemporary,
    PasswordListTemporaryDelete,
    SaveNivlo,
    LanguagePack,
    CryptAnalysisList,
    OptionsDictionary,
    BackupCompressionLevel,
    BackupFileExtensionZip,
    BackupNivlo,
};

struct OptionLine
{
    Option option;
    int line;
    const char* key;
    // What a missing key reads as; null where the reader gives its own (the generator's least
    // length, the built-in anti-brute-force string).
    const char* byDefault;
    // Between the key and the value, as the line is written.
    const char* separator = " = ";
};

// In the order of their lines.
inline constexpr OptionLine kOptionLines[] = {
    {Option::WindowState, 1, "TarvoWindowState", "1010 x 710"},
    {Option::PasswordDictionary, 2, "TarvoPasswordictionaryActive", "0"},
    {Option::VandrelNumerical, 3, "TarvovandrelNumericalValues", "False"},
    {Option::VandrelMinuscule, 4, "TarvovandrelMinusculeValues", "False"},
    {Option::VandrelCapital, 5, "TarvovandrelCapitalValues", "False"},
    {Option::VandrelSpecial, 6, "TarvovandrelSpecialValues", "False"},
    {Option::VandrelAscii, 7, "TarvovandrelAsciiValues", "False"},
    {Option::VandrelAnalysisList, 8, "TarvovandrelAnalysisList", "False"},
    {Option::VandrelLength, 9, "TarvovandrelCharactersNumber", nullptr},
    {Option::PasswordNivlo, 10, "TarvoPasswordNivloAlgorithmActive", "True"},
    {Option::OpenNivlo, 11, "TarvoOpenNivloAlgorithmActive", "True"},
    {Option::FindGroup, 12, "TarvoFindGroupActive", "True"},
    {Option::FindCard, 13, "TarvoFindCardActive", "False"},
    {Option::FindCaseSensitive, 14, "TarvoFindCaseSensitive", "False"},
    {Option::FindIdentity, 15, "TarvoFindIdentityPassword", "False"},
    {Option::FindWebSite, 16, "TarvoFindWebSiteOpen", "False"},
    {Option::FindUsername, 17, "TarvoFindUsernamePassword", "False"},
    {Option::FindPassword, 18, "TarvoFindPassword", "False"},
    {Option::FindDateTime, 19, "TarvoFindDateTime", "False", "  = "},
    {Option::FindPasswordGroup, 20, "TarvoFindPasswordGroup", "False", "  = "},
    {Option::CifraAlgorithm, 21, "TarvoCifraEncryptDecryptAlgorithm", "0"},
    {Option::CifraNivlo, 22, "TarvoCifraNivloAlgorithmActive", "True"},
    {Option::CompressionLevel, 23, "TarvoCompressionLevelAlgorithm", "0"},
    {Option::FileSizeCompression, 24, "TarvoFileSizeCompression", "7000"},
    {Option::DisplayLockAlgorithm, 25, "TarvoDisplayLockAlgorithm", "True"},
    {Option::CardLock, 26, "TarvoOptionsCardLock", "True"},
    {Option::CardClose, 27, "TarvoOptionsCardClose", "False"},
    {Option::ProgramClose, 28, "TarvoOptionsProgramClose", "False"},
    {Option::TimeProgramClose, 29, "TarvoOptionsTimeProgramClose", "10"},
    {Option::ClipboardClearProgramClose, 30, "TarvoOptionsClipboardClearProgramClose", "False"},
    {Option::TimeClipboardClear, 31, "TarvoOptionsTimeClipboardClear", "False"},
    {Option::TimeSecondClipboardClear, 32, "TarvoOptionsTimeSecondClipboardClear", "15"},
    {Option::ClipboardValuesClearProgramClose, 33, "TarvoOptionsClipboardValuesClearProgramClose", "True"},
    {Option::CryptAllPasswordMemory, 34, "TarvoOptionsCryptAllPasswordMemory", "True"},
    {Option::CardLockIconProgram, 35, "TarvoOptionsCardLockIconProgram", "True"},
    {Option::TailPrintClear, 36, "TarvoOptionsTailPrintClear", "True", "  = "},
    {Option::FilesCryptingArchive, 37, "TarvoOptionsFilesCriptyngArchive", "True"},
    {Option::CardCryptingArchive, 38, "TarvoOptionsCardCriptyngArchive", "True"},
    {Option::ShellDouble1, 39, "TarvoopziExstensionShellDouble1", "True"},
    {Option::ShellDouble2, 40, "TarvoopziExstensionShellDouble2", "True"},
    {Option::ShellPopupMenu1, 41, "TarvoExstensionShellpopupmenu1", "False"},
    {Option::ShellPopupMenu2, 42, "TarvoExstensionShellpopupmenu2", "False"},
    {Option::ApplicationMinimize, 43, "TarvoopziApplicationMinimize", "False"},
    {Option::MasterKeyCrypt, 44, "TarvoOptionsMasterKeyCrypt", "True", "  = "},
    {Option::NivloControl, 45, "TarvoNivloAlgorithmControl", "True"},
    {Option::CardLockWindowsDesktop, 46, "TarvoOptionsCardLockWindowsDesktop", "False"},
    {Option::GroupListColor, 47, "Listgroupcolor", "16777215"},
    {Option::GroupListFont, 48, "Listgroupfont", "MS Sans Serif"},
    {Option::GroupListFontColor, 49, "ListgroupfontColor", "4194368"},
    {Option::GroupListFontSize, 50, "ListgroupfontSize", "8"},
    {Option::GroupListBold, 51, "ListgroupfontStyle(fsBold)", "False"},
    {Option::GroupListItalic, 52, "ListgroupfontStyle(fsItalic)", "False"},
    {Option::GroupListUnderline, 53, "ListgroupfontStyle(fsUnderline)", "False"},
    {Option::GroupListStrikeOut, 54, "ListgroupfontStyle(fsStrikeOut)", "False"},
    {Option::PasswordListColor, 55, "Listpasswcolor", "16777215"},
    {Option::PasswordListFont, 56, "Listpasswfont", "MS Sans Serif"},
    {Option::PasswordListFontColor, 57, "ListpasswfontColor", "4194368"},
    {Option::PasswordListFontSize, 58, "ListpasswfontSize", "8"},
    {Option::PasswordListBold, 59, "ListpasswfontStyle(fsBold)", "False"},
    {Option::PasswordListItalic, 60, "ListpasswfontStyle(fsItalic)", "False"},
    {Option::PasswordListUnderline, 61, "ListpasswfontStyle(fsUnderline)", "False"},
    {Option::PasswordListStrikeOut, 62, "ListpasswfontStyle(fsStrikeOut)", "False"},
    {Option::WorkBlockPanelsColor, 63, "WorkBlockPanelsColor", "-16777194"},
    {Option::DefaultColorResource, 64, "TarvoDefaultColorResource", "True"},
    {Option::DefaultFontResource, 65, "TarvoDefaultFontResource", "True"},
    {Option::SoundFolder, 66, "TarvoDefaultPathSongs", "c:\\windows\\Media"},
    {Option::SoundOpenProgram, 67, "TarvoDefaultSongOpenPrg", "No Sound"},
    {Option::SoundCloseProgram, 68, "TarvoDefaultSongClosePrg", "No Sound"},
    {Option::SoundMenu, 69, "TarvoDefaultSongMenuPrg", "No Sound"},
    {Option::SoundLockCard, 70, "TarvoDefaultSongLockCard", "No Sound"},
    {Option::SoundMinimize, 71, "TarvoDefaultSongApplicationMinimize", "No Sound"},
    {Option::SoundRestore, 72, "TarvoDefaultSongApplicationRestore", "No Sound"},
    {Option::SoundPopupMenu, 73, "TarvoDefaultSongMenuPopupPgrm", "No Sound"},
    {Option::SoundTrayMenu, 74, "TarvoDefaultSongMenuPopupTryBarPgrm", "No Sound"},
    {Option::SoundMessage, 75, "TarvoDefaultSongMessage", "No Sound"},
    {Option::SoundClipboardWrite, 76, "TarvoDefaultSongClipboardWrite", "No Sound"},
    {Option::SoundClipboardClear, 77, "TarvoDefaultSongClipboardClear", "No Sound"},
    {Option::SoundClipboardManualClear, 78, "TarvoDefaultSongClipboardManualClear", "No Sound"},
    {Option::SoundClipboardOpen, 79, "TarvoDefaultSongClipboardOpen", "No Sound"},
    {Option::SoundCardAlgorithm, 80, "TarvoDefaultSongAlgorithmCard", "No Sound"},
    {Option::SoundAlphabet, 81, "TarvoDefaultSongAlgorithmAlphabet", "No Sound"},
    {Option::SoundFileEncrypt, 82, "TarvoDefaultSongFileEncrypt", "No Sound"},
    {Option::SoundFileDecrypt, 83, "TarvoDefaultSongFileDecrypt", "No Sound"},
    {Option::IconGroupPopupMenu, 84, "TarvoDisplayIconGroupPopMenu", "True"},
    {Option::IconPasswordPopupMenu, 85, "TarvoDisplayIconPasswordPopMenu", "True"},
    {Option::IconTrayMenu, 86, "TarvoDisplayIconTryBarPopMenu", "True", "  = "},
    {Option::CompressionRandomPassword, 87, "TarvoCompressionRandomPassword", "True"},
    {Option::CompressionPasswordFile, 88, "TarvoCompressionPasswordFile", "True"},
    {Option::AntiBruteForceString, 89, "TarvoStringAntiBruteForceAttack", nullptr},
    {Option::AntiBruteForceCard, 90, "TarvoMasterKeyCardAntiBruteForceAttack", "True"},
    {Option::AntiBruteForceFile, 91, "TarvoMasterKeyFileAntiBruteForceAttack", "True"},
    {Option::FilePasswordListTemporary, 92, "TarvoFilePasswordListTemporary", "True"},
    {Option::PasswordListTemporaryDelete, 93, "TarvoPasswordListTemporaryDelete", "True"},
    {Option::SaveNivlo, 94, "TarvoSaveNivloAlgorithmActive", "True"},
    {Option::LanguagePack, 95, "TarvoLanguagePack", "Italiano"},
    {Option::CryptAnalysisList, 96, "TarvoCryptAnalysisList", "False"},
    {Option::OptionsDictionary, 97, "TarvoOptionsDictionaryActive", "0"},
    {Option::BackupCompressionLevel, 98, "TarvoBackupCompressionLevelAlgorithm", "0"},
    {Option::BackupFileExtensionZip, 99, "TarvoBackupFileExtensionZip", "True"},
    {Option::BackupNivlo, 100, "TarvoBackupNivloAlgorithmActive", "True"},
};

constexpr bool optionLinesInOptionOrder()
{
    for (std::size_t i = 0; i < std::size(kOptionLines); ++i) {
        if (static_cast<std::size_t>(kOptionLines[i].option) != i)
            return false;
    }
    return std::size(kOptionLines) == static_cast<std::size_t>(Option::BackupNivlo) + 1;
}
static_assert(optionLinesInOptionOrder(), "kOptionLines lists every Option once, in the order of the enum");

constexpr const OptionLine& optionLine(Option option)
{
    return kOptionLines[static_cast<int>(option)];
}

inline QString optionKey(Option option)
{
    return QLatin1String(optionLine(option).key);
}

// The line as the program writes it: the key, its separator and the value.
inline QString optionLineText(Option option, const QString& value)
{
    const OptionLine& entry = optionLine(option);
    return QLatin1String(entry.key) + QLatin1String(entry.separator) + value;
}

inline QString optionFlagText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The readers of OptionsFile, with the option's own default.
inline bool readOptionFlag(const OptionsFile& options, Option option)
{
    return options.readBool(optionKey(option), qstrcmp(optionLine(option).byDefault, "True") == 0);
}
inline int readOptionNumber(const OptionsFile& options, Option option)
{
    return options.readInt(optionKey(option), QByteArray(optionLine(option).byDefault).toInt());
}
inline int readOptionNumber(const OptionsFile& options, Option option, int byDefault)
{
    return options.readInt(optionKey(option), byDefault);
}
inline QString readOptionText(const OptionsFile& options, Option option)
{
    return options.readString(optionKey(option), QString::fromUtf8(optionLine(option).byDefault));
}
inline QString readOptionText(const OptionsFile& options, Option option, const QString& byDefault)
{
    return options.readString(optionKey(option), byDefault);
}

// Puts the option's line into the options lines, under the rule of OptionsFile::replaceLine().
[[nodiscard]] inline bool writeOption(OptionsFile& options, Option option, const QString& value)
{
    return options.replaceLine(optionLine(option).line, optionLineText(option, value));
}
[[nodiscard]] inline bool writeOptionFlag(OptionsFile& options, Option option, bool on)
{
    return writeOption(options, option, optionFlagText(on));
}

} // namespace tarvonel
