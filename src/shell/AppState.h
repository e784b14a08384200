#pragma once

#include <QString>
#include <QStringList>

namespace tarvonel {

// The open card's state: no card, a new card not yet in a file, a card loaded from or saved to a file.
enum class CardMode { None = 0, New = 1, InFile = 2 };

// The main window's state fields, through which the other windows talk to it.
struct AppState
{
    QString Lab_path; // path of the open card file; empty: no card, or a new card never saved
    QString Percorso; // path the card is being saved under or was last opened from
    CardMode Lab_mod = CardMode::None;
    bool Lab_Opcl = false;        // the open card is a new card never saved
    bool Lab_saveas = false;      // a save-as of a card that has a path is under way
    QString Lab_dir;              // the path the card had before that save-as
    bool Lab_lok = false;         // the card is locked
    bool inactivityClose = false; // the close under way is the inactivity action ending the program
    int Lab_Alg = 0;              // card cipher: 0 Rijndael, 1 Twofish, 2 Blowfish
    bool Lab_salvico = false;     // unsaved changes to groups, records, alphabet, Master Key or cipher
    bool Lab_reg = false;         // a shell extension of the program is registered
    int Lab_width = 1010;
    int Lab_height = 710;
    int Lab_Inat = 0;  // inactivity action: 0 lock, 1 close the card, 2 lock and minimise, 3 end
    int Lab_minat = 1; // inactivity time-out in minutes
    int Lbsc = 0;      // inactivity counters
    int LblMin = 0;
    bool Lab_icolok = false; // lock the card when the program is minimised
    bool Lab_desk = false;   // lock the card when the program loses the focus
    bool Lab_del = false;    // the delete-group confirmation is shown
    bool Lab_status = false; // the program is minimised
    bool Lab_rip = false;    // the window has been restored from the tray at least once
    QString Lab_ses = QStringLiteral("00.00");
    QString Lab_date = QStringLiteral("00/00/0000");
    bool Abil_clip = false;  // a copied secret waits for the clipboard countdown
    bool Lab_clip = false;   // clipboard countdown enabled
    int Lab_nmclip1 = 15;    // its length in seconds
    bool Lab_clpval = false; // clear the clipboard when the program closes
    bool Lab_pulclip = false;
    bool Lab_print = false;
    bool Lab_stamp = false;
    bool Lab_popup = false;
    bool Lab_dizio = false; // the options window opens on its dictionaries tab
    int Lab_gen = 0;        // who opened the generator
    QStringList Memo2;      // file hand-off list
};

} // namespace tarvonel
