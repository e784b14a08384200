#pragma once

#include "appdata/CheckedFileList.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace tarvonel::filelist {

// How a row enters the file list.
enum class AddWay { HandOff, Dialog, Drop, PlainScan };

// The "DIMENSIONE" column, the flag of an encrypted file ("hkj.Criptato") and the encrypted name
// ("Criptato"): the rules of every checked file list.
using filerows::encryptedCompressionFlag;
using filerows::isEncryptedName;
using filerows::sizeText;

// The compression flag of a plain file ("Si"), by the way it was added; threshold in KB. A file whose
// bare name the archive cannot carry as it is (PreCompressionEntryName) is never compressed.
bool PlainCompressionFlag(AddWay way, const QString& path, qint64 bytes, double threshold);

bool IsCardName(const QString& name);   // ends in "ovn"
bool IsDesktopIni(const QString& path); // bare name "desktop.ini", without regard to case

// The compression threshold of its options line; 7000 when the value is no number.
double ThresholdOf(const QString& optionValue);

// The bare names of the entries below folder that are no folders and match mask ("*.*" every name,
// "*.Criptato" the names ending so, case-sensitive): the folder's own first, in name order, then each
// subfolder's the same way. Below folder, symbolic links are never followed (a link to a folder is
// neither listed nor entered); hidden (dot) and unreadable folders are skipped; no folder is read twice.
QStringList ListFolderFiles(const QString& folder, const QString& mask);
// An encryption run marks a folder whose files, but "Thumbs.db" and "desktop.ini", are all encrypted;
// a folder with no other file is not marked.
bool FolderFullyEncrypted(const QString& folder);
// A decryption run takes the marker away unless a name found with the mask "*.Criptato" does not end
// in "Criptato"; as that mask is case-sensitive, no name does.
bool FolderMarkerToRemove(const QString& folder);

} // namespace tarvonel::filelist
