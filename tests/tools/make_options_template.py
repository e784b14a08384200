#!/usr/bin/env python3
"""Writes the options file fixtures of tests/data/options/.

Tarvonel-template.ini is the program's 118-line options template, written line by line from the
line map (blanks exactly as listed), in Windows-1252 with CR LF after every line. The program
keeps its own copy of the template as a resource; the tests compare the two byte for byte.

The other fixtures are variations a user's file goes through:
- Tarvonel-backup-paths.ini: the template with a few settings changed by their writers and three
  backup archive paths after line 117 (Windows-1252 letters included);
- Tarvonel-short.ini: a file cut after line 40, without the final CR LF.

Run from anywhere: python3 tests/tools/make_options_template.py
"""

from pathlib import Path

# The built-in anti-brute-force string: a blank, 21 characters of the generator's table, then 21
# items of its digit list (35 characters).
ANTI_BRUTE_FORCE = (" U:xH\u00eeBD\u00d4\u00a7^\u00e2n%,0<m\u00c9'\u00f4\u00de"
                    "2-2193-56-15-5-3-4-3-6-6-7-2-6-71-1")

TEMPLATE = [
    "[Tarvonel]",
    "TarvoWindowState = 1010 x 710",
    "TarvoPasswordictionaryActive = 0",
    "TarvovandrelNumericalValues = True",
    "TarvovandrelMinusculeValues = False",
    "TarvovandrelCapitalValues = False",
    "TarvovandrelSpecialValues = False",
    "TarvovandrelAsciilValues= False",
    "TarvovandrelAnalysisList = False",
    "TarvovandrelCharactersNumber  = 5",
    "TarvoPasswordNivloAlgorithmActive = True",                  # 10
    "TarvoOpenNivloAlgorithmActive =  True",
    "TarvoFindGroupActive = True",
    "TarvoFindCardActive = False",
    "TarvoFindCaseSensitive = False",
    "TarvoFindIdentityPassword = True",
    "TarvoFindWebSiteOpen = True",
    "TarvoFindUsernamePassword = True",
    "TarvoFindPassword = True",
    "TarvoFindDateTime = True",
    "TarvoFindPasswordGroup = True",                              # 20
    "TarvoCifraEncryptDecryptAlgorithm = 0",
    "TarvoCifraNivloAlgorithmActive =  True",
    "TarvoCompressionLevelAlgorithm = 0",
    "TarvoFileSizeCompression = 7000",
    "TarvoDisplayLockAlgorithm = True",
    "TarvoOptionsCardLock = True",
    "TarvoOptionsCardClose = False",
    "TarvoOptionsProgramClose = False",
    "TarvoOptionsTimeProgramClose = 5",
    "TarvoOptionsClipboardClearProgramClose  = False",           # 30
    "TarvoOptionsTimeClipboardClear  = True",
    "TarvoOptionsTimeSecondClipboardClear  = 15",
    "TarvoOptionsClipboardValuesClearProgramClose = True",
    "TarvoOptionsCryptAllPasswordMemory = True",
    "TarvoOptionsCardLockIconProgram = True",
    "TarvoOptionsTailPrintClear = True",
    "TarvoOptionsFilesCriptyngArchive = True",
    "TarvoOptionsCardCriptyngArchive = True",
    "TarvoopziExstensionShellDouble1 = False",
    "TarvoopziExstensionShellDouble2 = False",                    # 40
    "TarvoExstensionShellpopupmenu1 = False",
    "TarvoExstensionShellpopupmenu2 = False",
    "TarvoopziApplicationMinimize = False",
    "TarvoOptionsMasterKeyCrypt = True",
    "TarvoNivloAlgorithmControl = True",
    "TarvoOptionsCardLockWindowsDesktop = False",
    "Listgroupcolor = 16777215",
    "Listgroupfont = MS Sans Serif",
    "ListgroupfontColor = 0",
    "ListgroupfontSize = 8",                                      # 50
    "ListgroupfontStyle(fsBold) = True",
    "ListgroupfontStyle[fsItalic] = False",
    "ListgroupfontStyle[fsUnderline] = False",
    "ListgroupfontStyle[fsStrikeOut] = False",
    "Listpasswcolor = 16777215",
    "Listpasswfont = MS Sans Serif",
    "ListpasswfontColor = 0",
    "ListpasswfontSize = 8",
    "ListpasswfontStyle(fsBold) = False",
    "ListpasswfontStyle[fsItalic] = False",                       # 60
    "ListpasswfontStyle[fsUnderline] = False",
    "ListpasswfontStyle[fsStrikeOut] = False",
    "WorkBlockPanelsColor = -16777194",
    "TarvoDefaultColorResource = True",
    "TarvoDefaultFontResource = True",
    "TarvoDefaultPathSongs = c:\\windows\\Media",
    "TarvoDefaultSongOpenPgrm = No Sound",
    "TarvoDefaultSongClosePgrm = No Sound",
    "TarvoDefaultSongMenuPgrm = No Sound",
    "TarvoDefaultSongLockCard = No Sound",                        # 70
    "TarvoDefaultSongApplicationMinimize = No Sound",
    "TarvoDefaultSongApplicationRestore = No Sound",
    "TarvoDefaultSongMenuPopupPgrm = No Sound",
    "TarvoDefaultSongMenuPopupTryBarPgrm = No Sound",
    "TarvoDefaultSongMessage = No Sound",
    "TarvoDefaultSongClipboardWrite = No Sound",
    "TarvoDefaultSongClipboardClear = No Sound",
    "TarvoDefaultSongClipboardManualClear = No Sound",
    "TarvoDefaultSongClipboardOpen = No Sound",
    "TarvoDefaultSongAlgorithmCard = No Sound",                   # 80
    "TarvoDefaultSongAlgorithmAlphabet = No Sound",
    "TarvoDefaultSongFileEncrypt = No Sound",
    "TarvoDefaultSongFileDecrypt = No Sound",
    "TarvoDisplayIconGroupPopMenu = True",
    "TarvoDisplayIconPasswordPopMenu= True",
    "TarvoDisplayIconTryBarPopMenu = True",
    "TarvoCompressionRandomPassword = True",
    "TarvoCompressionPasswordFile = True",
    "TarvoStringAntiBruteForceAttack = " + ANTI_BRUTE_FORCE,
    "TarvoMasterKeyCardAntiBruteForceAttack = True",              # 90
    "TarvoMasterKeyFileAntiBruteForceAttack = True",
    "TarvoFilePasswordListTemporary = True",
    "TarvoPasswordListTemporaryDelete = True",
    "TarvoSaveNivloAlgorithmActive = True",
    "TarvoLanguagePack = Italiano",
    "TarvoCryptAnalysisList = False",
    "TarvoOptionsDictionaryActive = 0 ",
    "TarvoBackupCompressionLevelAlgorithm = 0",
    "TarvoBackupFileExtensionZip = True",
    "TarvoBackupNivloAlgorithmActive = True",                     # 100
] + ["Reserved"] * 17                                             # 101 to 117: recent cards, run counter

assert len(TEMPLATE) == 118


def encode(lines):
    return b"".join(line.encode("cp1252") + b"\r\n" for line in lines)


def backup_paths():
    lines = list(TEMPLATE)
    lines[1] = "TarvoWindowState = 1200 x 900"
    lines[95] = "TarvoLanguagePack = English"
    lines[101] = "03 /home/utente/Schede/Caff\u00e8.ovn"
    lines[116] = "00 /home/utente/Schede/Caff\u00e8.ovn"
    lines[117] = "01 TarvonelRecentListCount"
    lines += [
        "/home/utente/Backup/Schede-2024.zip",
        "/home/utente/Backup/Citt\u00e0 \u20ac.arj",
        "/media/usb/Sicurezza.zip",
    ]
    return encode(lines)


def short():
    lines = list(TEMPLATE[:41])
    lines[1] = "TarvoWindowState = 800 x 600"
    lines[29] = "TarvoOptionsTimeProgramClose = 7"
    return encode(lines)[:-2]


def main():
    out = Path(__file__).resolve().parent.parent / "data" / "options"
    out.mkdir(parents=True, exist_ok=True)
    (out / "Tarvonel-template.ini").write_bytes(encode(TEMPLATE))
    (out / "Tarvonel-backup-paths.ini").write_bytes(backup_paths())
    (out / "Tarvonel-short.ini").write_bytes(short())


if __name__ == "__main__":
    main()
