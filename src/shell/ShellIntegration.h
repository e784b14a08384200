#pragma once

#include "platform/DesktopIntegration.h"

#include <QImage>
#include <QString>

#include <functional>

namespace tarvonel {

class OptionsFile;

// The options line that records the card association, as the new-card command writes it.

struct CardExtensionResult
{
    bool associationWritten = false; // our files were written now (not when one was there already)
    bool optionsSaved = false;
};

// `TFrmMain.RegisterCardExtension`: registers ".ovn" with the desktop unless a registration (ours or
// another program's) is there already; then, in every case, puts the card association flag (Option::ShellDouble2) on
// its options line, has the options file written (writeOptionsFile, the main window's `TFrmMain.WriteOptionsFile`) and
// sets Lab_reg. A failed association is silent; a failed options write is in the result.
CardExtensionResult RegisterCardExtension(desktop::Associations& associations, OptionsFile& options,
                                          const std::function<bool()>& writeOptionsFile, bool& Lab_reg);

// The web shortcut's file name in the program folder.
inline constexpr char kWebShortcutName[] = "Tarvonel Sito Web.URL";

// `WriteInternetShortcut`: puts "URL=" + address into the section "[InternetShortcut]" of the INI file
// fileName (created when missing). Every other byte of the file stays; sections and keys match without
// regard to case, as in a Windows profile file. The file is replaced atomically. False when the address
// is not an http or https address, holds a line break or a character Windows-1252 cannot hold, the
// existing file cannot be read, or the write fails.
bool WriteInternetShortcut(const QString& fileName, const QString& address);

// The folder icon "Cifra.ico" of the program folder: the picture as an icon file, written atomically
// and then made read-only, only when no file of that name exists. False when it could not be written
// (nothing is then left at the path).
bool WriteFolderIcon(const QString& path, const QImage& picture);

} // namespace tarvonel
