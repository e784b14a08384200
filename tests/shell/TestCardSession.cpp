/*
 * Runs the commands of a card session against scripted dialogs and checks the state, the held
 * keys, the stored files and the messages that result. SessionOn owns the state, card, keys,
 * storage and dialogs that the session works on, so a test can set any of them before a command
 * and read them after it. Answers must be queued before the command runs, because the dialogs take
 * them while it runs. The tests store cards in memory, except for the cipher test, which goes
 * through DiskCardStorage to a real file.
 */
#include "card/CardFile.h"
#include "card/KeyStore.h"
#include "shell/CardSession.h"
#include "shell/DiskCardStorage.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <map>
#include <new>

using namespace tarvonel;

namespace {

// Cards kept in memory, by path; a write can be made to fail.
class FakeStorage : public CardStorage
{
public:
    // One written card with everything the write was given. The master string is kept so that a
    // later read can be refused under another key, and so that a test can see which key the file
    // was written with.
    struct Stored
    {
        CardData card;
        std::string recordKeyLine;
        int cipher = 0;
        std::string masterString;
    };
    bool write(const QString& path, const CardData& card, const std::string& recordKeyLine, int cipher,
               std::string_view masterString) override
    {
        // Counted before the failure switches are looked at, so an attempt that fails or throws
        // counts as well. Neither kind of failure touches the files, which keep the content of the
        // last good write.
        ++writes;
        if (throwWrites)
            throw std::bad_alloc();
        if (failWrites)
            return false;
        // A second write to the same path replaces the first, so saving again leaves one file. The
        // master string is copied because a string_view does not own its characters.
        files[path] = {card, recordKeyLine, cipher, std::string(masterString)};
        return true;
    }
    ReadResult read(const QString& path, std::string_view masterString) override
    {
        // Counts down, unlike the write switches, which stay on until a test turns them off: with
        // 1, the next read throws and the one after it works.
        if (throwReads > 0) {
            --throwReads;
            throw std::bad_alloc();
        }
        ReadResult r;
        // Looked up with find, since operator[] would add an empty card for a path that was never
        // written.
        auto it = files.find(path);
        if (it == files.end()) {
            r.error = ReadError::CannotOpen;
            return r;
        }
        // The whole master strings are compared, so a wrong key is told apart from a missing file
        // and returns none of the card.
        if (it->second.masterString != masterString) {
            r.error = ReadError::WrongKey;
            return r;
        }
        r.opened.card = it->second.card;
        r.opened.recordKeyLine = it->second.recordKeyLine;
        r.opened.cipher = CardCipherOf(it->second.cipher);
        return r;
    }
    std::map<QString, Stored> files;
    bool failWrites = false;
    bool throwWrites = false;
    int throwReads = 0; // the next reads that throw
    int writes = 0;
};

// Scripted answers, taken in order; a missing answer fails the test.
class ScriptedUi : public CardSessionUi
{
public:
    bool askYesNo(Question question) override
    {
        // Noted before the answer is taken, so a question that finds no scripted answer still
        // shows up in the list of questions.
        asked << (question == Question::ModifiedCard ? "modified" : "new");
        return take(yesNo, "a Yes/No answer");
    }
    std::optional<SecureString> askMasterKey(TFrmSalva::Mode mode) override
    {
        asked << (mode == TFrmSalva::Mode::Change ? "change key" : "new key");
        const QString key = take(masterKeys, "a Master Key");
        // Only a null string stands for a closed dialog. An empty string that is not null would go
        // on as a typed key.
        if (key.isNull())
            return std::nullopt;
        return MakeMasterString(key.toStdString());
    }
    std::optional<QString> askSavePath() override
    {
        asked << "save path";
        const QString p = take(savePaths, "a save path");
        return p.isNull() ? std::nullopt : std::optional<QString>(p);
    }
    std::optional<QString> askOpenPath() override
    {
        asked << "open path";
        const QString p = take(openPaths, "an open path");
        return p.isNull() ? std::nullopt : std::optional<QString>(p);
    }
    // Plays the open or unlock dialog. The keys do not go through take(): when they run out, the
    // dialog counts as closed and the failed flag stays off, so a test with too few keys sees a
    // cancelled dialog. With "sbagliata" and "abcde" queued, onOk is called twice, Retry leading
    // on to the second key and Close ending the loop. Keys behind the one that closes the dialog
    // stay in the queue.
    bool askCardKey(bool unlocking, const TFrmApri::OkHandler& onOk) override
    {
        asked << (unlocking ? "unlock" : "card key");
        // Each scripted key is typed and Ok pressed until the session closes the dialog.
        while (!cardKeys.empty()) {
            const QString key = cardKeys.front();
            cardKeys.pop_front();
            if (key.isNull())
                return false; // the user closes the dialog
            if (onOk(SecureString(key.toStdString())) == TFrmApri::OkOutcome::Close)
                return true;
        }
        return false;
    }
    void showMessage(StandardMessage message) override { messages << int(message); }
    void playMessageSound() override {}
    void cardChanged() override {}
    void recentCardUsed(const QString& path, bool) override { recent << path; }

    // Hands out the oldest answer of a queue. Without one it returns T(), which is false for a
    // Yes/No question and a null string for a key or path, so to the session it looks like No or
    // Cancel. Only the failed flag tells the two apart, which is why tests check it at their end.
    template <typename T> T take(std::deque<T>& queue, const char* what)
    {
        // Must come before front(), which is undefined on an empty deque.
        if (queue.empty()) {
            qWarning("no scripted answer: %s", what);
            failed = true;
            return T();
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }

    std::deque<bool> yesNo;
    std::deque<QString> masterKeys; // a null string closes the dialog
    std::deque<QString> savePaths;
    std::deque<QString> openPaths;
    std::deque<QString> cardKeys;
    QStringList asked;
    QList<int> messages;
    QStringList recent;
    bool failed = false;
};

// Everything one test needs, built anew for each, with the storage as the parameter. The member
// order matters: the session is handed the five members above it, so they have to be constructed
// before it, and they are destroyed after it.
template <typename Storage> struct SessionOn
{
    AppState state;
    CardData card;
    KeyStore keys;
    Storage storage;
    ScriptedUi ui;
    CardSession session{state, card, keys, storage, ui};
    QTemporaryDir dir;

    SessionOn()
    {
        // Both keys exist before any command runs, since addRecord and snapshot encrypt and
        // decrypt with the record key. The cipher test prepares its separate KeyStore with the
        // same two calls.
        keys.MakeRunSecret();
        keys.MakeRecordKey();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A real file must exist for the open command to take the path.
    QString existing(const char* name) const
    {
        // Opening for writing creates the file, or empties one that is already there, and the
        // destructor closes it. It stays empty, because FakeStorage keeps the card itself in its
        // map under the same path.
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        return path(name);
    }
    // Leaves a saved card without records, the starting point of most tests. The first save uses
    // up the one key and the one path queued here, so nothing is left over for the command under
    // test, and storage.writes stands at 1.
    void newSavedCard(const char* name, const char* key)
    {
        session.NuovaschedaExecute();
        ui.masterKeys.push_back(QString::fromLatin1(key));
        ui.savePaths.push_back(existing(name));
        session.SalvschedaExecute();
    }
    void addRecord()
    {
        // The record goes straight into the card, past the session, so MarkChanged has to follow
        // or the session would not know that there is something to save.
        TPasswordRecord r;
        r.IDENTIFICATIVO = QStringLiteral("Banca");
        r.PASSWORD = keys.EncryptWithRecordKey("segreta");
        // The size is read before the record is appended, so the first record ends in 10.00.0 and
        // the second in 10.00.1, which keeps their dates apart.
        r.DATA = QStringLiteral("21/12/26 10.00.%1").arg(card.Lv_pas1.size());
        card.AppendRecord(r);
        session.MarkChanged();
    }
    // What a failed command must leave as it was.
    QStringList snapshot() const
    {
        // The order of the entries matters: the record key is at index 6, counted from 0, and
        // writerThatThrows replaces that entry by its index. A new entry in front of it would
        // shift it.
        QStringList out{state.Lab_path,
                        state.Percorso,
                        QString::number(int(state.Lab_mod)),
                        QString::number(state.Lab_Alg),
                        QString::number(state.Lab_Opcl),
                        QString::number(state.Lab_salvico),
                        QString::fromStdString(keys.RecordKey()),
                        QString::fromStdString(keys.MasterKey()),
                        QString::number(card.GroupCount())};
        // Passwords are compared decrypted. Their encrypted text changes when a save renews the
        // record key, while the plain text must not.
        for (const TPasswordRecord& record : card.Lv_pas1)
            out << QString::fromStdString(std::string(keys.DecryptWithRecordKey(record.PASSWORD).view()));
        for (const TemporaryPassword& row : card.Lv_list)
            out << row.path << QString::fromStdString(std::string(keys.DecryptWithRecordKey(row.password).view()));
        return out;
    }
};

using Session = SessionOn<FakeStorage>;
using DiskSession = SessionOn<DiskCardStorage>;

} // namespace

class TestCardSession : public QObject
{
    Q_OBJECT

private slots:
    void newCardStartsUnsaved()
    {
        Session s;
        s.session.NuovaschedaExecute();
        QCOMPARE(s.state.Lab_mod, CardMode::New);
        QVERIFY(s.state.Lab_Opcl);
        QVERIFY(s.state.Lab_salvico);
        QCOMPARE(s.card.GroupCount(), 14);
        QVERIFY(s.state.Lab_path.isEmpty());
        // No answer was queued, so this also shows that a new card, with no other card open, asks
        // for no confirmation, key or path.
        QVERIFY(!s.ui.failed);
    }

    void firstSave_data()
    {
        // The rows stop the first save at each step in turn: the key dialog, the file dialog, then
        // the write. Where the key is not given, the path is false as well, because that dialog
        // must not be reached.
        QTest::addColumn<bool>("keyGiven");
        QTest::addColumn<bool>("pathGiven");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true << true << false << true;
        QTest::newRow("Master Key dialog closed") << false << false << false << false;
        QTest::newRow("file dialog cancelled") << true << false << false << false;
        QTest::newRow("write fails") << true << true << true << false;
    }
    void firstSave()
    {
        QFETCH(bool, keyGiven);
        QFETCH(bool, pathGiven);
        QFETCH(bool, writeFails);
        QFETCH(bool, saved);
        Session s;
        s.session.NuovaschedaExecute();
        s.ui.masterKeys.push_back(keyGiven ? QStringLiteral("abcde") : QString());
        // Without a key no path is queued, so a session that still asked for one would find the
        // queue empty and set the failed flag.
        if (keyGiven)
            s.ui.savePaths.push_back(pathGiven ? s.path("Banca.ovn") : QString());
        s.storage.failWrites = writeFails;
        QCOMPARE(s.session.SalvschedaExecute(), saved);
        QCOMPARE(s.state.Lab_salvico, !saved);
        QCOMPARE(s.state.Lab_mod, saved ? CardMode::InFile : CardMode::New);
        QCOMPARE(s.state.Lab_path, saved ? s.path("Banca.ovn") : QString());
        // The Master Key is held only once the card has been written with it.
        QCOMPARE(s.keys.MasterKey().empty(), !saved);
        if (saved)
            QCOMPARE(s.keys.ReadHeldMasterKey(), MakeMasterString("abcde"));
        // Closing a dialog is the user's choice and brings no message; only the failed write does.
        QCOMPARE(s.ui.messages.contains(int(StandardMessage::OperationFailed)), writeFails);
        QVERIFY(!s.ui.failed);
    }

    void saveRenewsTheRecordKeyAndKeepsPasswords()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.addRecord();
        // Taken after addRecord, so the password of the new record is encrypted under this key and
        // the save has to carry it over to the next one.
        const std::string before = s.keys.RecordKey();
        QVERIFY(s.session.SalvschedaExecute());
        QVERIFY(s.keys.RecordKey() != before);
        // The stored key line must be the renewed key. With the old one in the file, the passwords
        // encrypted again for this save could not be read after opening it.
        QCOMPARE(s.storage.files[s.path("Banca.ovn")].recordKeyLine, s.keys.RecordKey());
        QCOMPARE(std::string(s.keys.DecryptWithRecordKey(s.card.Lv_pas1[0].PASSWORD).view()), std::string("segreta"));
        QVERIFY(!s.state.Lab_salvico);
    }

    void failedSaveKeepsTheCardChanged()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.addRecord();
        s.storage.failWrites = true;
        QVERIFY(!s.session.SalvschedaExecute());
        QVERIFY(s.state.Lab_salvico);
        // The file still holds the card as newSavedCard wrote it, before the record was added.
        QCOMPARE(s.storage.files[s.path("Banca.ovn")].card.Lv_pas1.size(), std::size_t(0));
    }

    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("recordsInFile");
        // newSavedCard writes an empty card and one record is added after it, so the file holds 1
        // record if the close saved and 0 if it did not.
        QTest::newRow("Yes saves, then closes") << true << false << true << 1;
        QTest::newRow("No closes without saving") << false << false << true << 0;
        QTest::newRow("Yes but the save fails: the card stays") << true << true << false << 0;
    }
    void closeAsksAboutChanges()
    {
        QFETCH(bool, answer);
        QFETCH(bool, writeFails);
        QFETCH(bool, closed);
        QFETCH(int, recordsInFile);
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.addRecord();
        s.ui.yesNo.push_back(answer);
        s.storage.failWrites = writeFails;
        QCOMPARE(s.session.ChiudischedaExecute(), closed);
        QCOMPARE(s.ui.asked.last(), QString("modified"));
        QCOMPARE(s.state.Lab_mod, closed ? CardMode::None : CardMode::InFile);
        // Closing empties the card in memory. When the save fails the record must still be there,
        // since the file does not have it.
        QCOMPARE(int(s.card.Lv_pas1.size()), closed ? 0 : 1);
        QCOMPARE(int(s.storage.files[s.path("Banca.ovn")].card.Lv_pas1.size()), recordsInFile);
    }

    void newCardOverAnUnsavedNewCardAsks()
    {
        Session s;
        s.session.NuovaschedaExecute();
        s.addRecord();
        // Yes leads into a first save, because the card has no file yet, so a key and a path must
        // be queued behind the answer.
        s.ui.yesNo.push_back(true);
        s.ui.masterKeys.push_back(QStringLiteral("abcde"));
        s.ui.savePaths.push_back(s.path("Prima.ovn"));
        s.session.NuovaschedaExecute();
        // The first new card asked nothing, as there was no card to lose, so the first entry comes
        // from the second command.
        QCOMPARE(s.ui.asked.first(), QString("new"));
        QCOMPARE(int(s.storage.files[s.path("Prima.ovn")].card.Lv_pas1.size()), 1);
        QCOMPARE(s.card.Lv_pas1.size(), std::size_t(0));
        QVERIFY(s.state.Lab_Opcl);
    }

    void saveAsCancelledKeepsKeyAndFile()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        const std::string held = s.keys.MasterKey();
        // The key is accepted before the file dialog is cancelled, so the session has a new key in
        // hand that it must drop. Holding on to it would no longer match Banca.ovn, which is still
        // under "abcde".
        s.ui.masterKeys.push_back(QStringLiteral("nuova chiave"));
        s.ui.savePaths.push_back(QString());
        QVERIFY(!s.session.SalvaconnomeExecute());
        QCOMPARE(s.keys.MasterKey(), held);
        QCOMPARE(s.state.Lab_path, s.path("Banca.ovn"));
        // The one write is that of newSavedCard; the cancelled command never got as far as the
        // storage.
        QCOMPARE(s.storage.writes, 1);
    }

    void openWithWrongThenRightKey()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.session.ChiudischedaExecute();
        s.ui.openPaths.push_back(s.path("Banca.ovn"));
        s.ui.cardKeys = {QStringLiteral("sbagliata"), QStringLiteral("abcde")};
        s.session.AprischedaExecute();
        // Exactly one message for two typed keys: the wrong one is reported and the dialog goes
        // on, the right one opens the card in silence.
        QCOMPARE(s.ui.messages, QList<int>{int(StandardMessage::PasswordMismatch)});
        QCOMPARE(s.state.Lab_mod, CardMode::InFile);
        QCOMPARE(s.state.Lab_path, s.path("Banca.ovn"));
        QCOMPARE(s.card.GroupCount(), 14);
        QVERIFY(s.ui.recent.contains(s.path("Banca.ovn")));
    }

    void openDialogClosedShowsNoCard()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.ui.openPaths.push_back(s.path("Banca.ovn"));
        // A null key closes the dialog. By then the card that was open is gone, so the result is
        // no card at all and not a return to Banca.ovn, even though the same file was chosen.
        s.ui.cardKeys = {QString()};
        s.session.AprischedaExecute();
        QCOMPARE(s.state.Lab_mod, CardMode::None);
        QVERIFY(s.state.Lab_path.isEmpty());
        QCOMPARE(s.card.GroupCount(), 0);
    }

    void openRefusesOtherFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("capital extension") << "Banca.OVN";
        QTest::newRow("no such file") << "missing.ovn";
    }
    void openRefusesOtherFiles()
    {
        QFETCH(QString, name);
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        // Banca.OVN is really created, so its refusal is due to the extension and not to a missing
        // file.
        const QString path = name == "missing.ovn" ? s.path("missing.ovn") : s.existing("Banca.OVN");
        s.ui.openPaths.push_back(path);
        s.session.AprischedaExecute();
        QCOMPARE(s.state.Lab_path, s.path("Banca.ovn"));
        QCOMPARE(s.state.Lab_mod, CardMode::InFile);
        // The refusal comes before the key dialog, and the card that was open stays open, unlike
        // when that dialog is closed.
        QVERIFY(!s.ui.asked.contains("card key"));
    }

    void changeMasterKeyWaitsForTheSave()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        const std::string old = s.keys.MasterKey();
        // The new key only waits after this command. A save that takes it into use needs no
        // further dialog, so no other answer is queued.
        s.ui.masterKeys.push_back(QStringLiteral("fghij"));
        s.session.CambiamasterExecute();
        QVERIFY(s.state.Lab_salvico);
        QCOMPARE(s.keys.MasterKey(), old); // still the key of the file on disk
        QVERIFY(s.session.SalvschedaExecute());
        QCOMPARE(s.keys.ReadHeldMasterKey(), MakeMasterString("fghij"));
        QCOMPARE(s.storage.files[s.path("Banca.ovn")].masterString, std::string(MakeMasterString("fghij").view()));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<bool>("newCard");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QString>("question");
        QTest::newRow("changed file, Yes") << false << true << false << true << "modified";
        QTest::newRow("changed file, No") << false << false << false << true << "modified";
        QTest::newRow("changed file, save fails: stays open") << false << true << true << false << "modified";
        QTest::newRow("new card, No") << true << false << false << true << "new";
    }
    void exitQuestion()
    {
        QFETCH(bool, newCard);
        QFETCH(bool, answer);
        QFETCH(bool, writeFails);
        QFETCH(bool, mayClose);
        QFETCH(QString, question);
        Session s;
        if (newCard) {
            s.session.NuovaschedaExecute();
        } else {
            s.newSavedCard("Banca.ovn", "abcde");
            s.addRecord();
        }
        // newSavedCard has left its key and path questions in the list. They are cleared so that
        // the first entry is the question asked at exit.
        s.ui.asked.clear();
        s.ui.yesNo.push_back(answer);
        s.storage.failWrites = writeFails;
        QCOMPARE(s.session.AskSaveChanges(), mayClose);
        QCOMPARE(s.ui.asked.first(), question);
    }

    void unlock()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        // The lock is set directly in the state. The key that UnlockCard accepts is the one held
        // since newSavedCard, and a wrong one leaves the card locked and the dialog open.
        s.state.Lab_lok = true;
        QCOMPARE(s.session.UnlockCard(SecureString("wrong")), TFrmApri::OkOutcome::Retry);
        QVERIFY(s.state.Lab_lok);
        QCOMPARE(s.session.UnlockCard(SecureString("abcde")), TFrmApri::OkOutcome::Close);
        QVERIFY(!s.state.Lab_lok);
    }

    // A reader that throws, out of memory included, is a card that cannot be read: the message,
    // and the keys, the temporary list and the state stay; the next Ok reads the card.
    void readerThatThrows()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.addRecord();
        QVERIFY(s.session.SalvschedaExecute());
        // Added after the save, because the save renews the record key and this row must be
        // encrypted under the current one for snapshot to decrypt it.
        s.card.Lv_list.push_back({QStringLiteral("/home/u/film.avi"), s.keys.EncryptWithRecordKey("temporanea")});
        QVERIFY(s.session.ChiudischedaExecute());
        // OpenCardFile is given only the key, so the path to read is put into the state first,
        // before the snapshot is taken.
        s.state.Lab_path = s.path("Banca.ovn");
        // Cleared so that the later check speaks only of the failed read and not of the saves
        // before it.
        s.ui.recent.clear();
        const QStringList before = s.snapshot();

        s.storage.throwReads = 1;
        QCOMPARE(s.session.OpenCardFile(SecureString("abcde")), TFrmApri::OkOutcome::Retry);
        QCOMPARE(s.ui.messages, QList<int>{int(StandardMessage::CannotOpenFile)});
        QCOMPARE(s.snapshot(), before);
        QVERIFY(s.ui.recent.isEmpty());

        QCOMPARE(s.session.OpenCardFile(SecureString("abcde")), TFrmApri::OkOutcome::Close);
        QCOMPARE(s.card.Lv_pas1.size(), std::size_t(1));
        QCOMPARE(s.keys.ReadHeldMasterKey(), MakeMasterString("abcde"));
    }

    // A writer that throws fails the save like one that reports failure, whichever command saves.
    void writerThatThrows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("first save") << "first save";
        QTest::newRow("save") << "save";
        QTest::newRow("save as") << "save as";
        QTest::newRow("question at exit") << "exit";
    }
    void writerThatThrows()
    {
        QFETCH(QString, command);
        Session s;
        // The first save needs a card without a file. The other commands start from a saved card
        // with one unsaved record.
        if (command == "first save") {
            s.session.NuovaschedaExecute();
        } else {
            s.newSavedCard("Banca.ovn", "abcde");
            s.addRecord();
        }
        const QStringList before = s.snapshot();
        const auto filesBefore = s.storage.files.size();
        s.storage.throwWrites = true;
        // Starts as true, so the check below can only pass if the command really ran and returned
        // false.
        bool saved = true;
        if (command == "first save" || command == "save as") {
            // Both commands ask for a key and then a path, so the same two answers serve either.
            // After the failure neither may show in the state or the keys.
            s.ui.masterKeys.push_back(QStringLiteral("nuova"));
            s.ui.savePaths.push_back(s.path("Nuova.ovn"));
            saved = command == "save as" ? s.session.SalvaconnomeExecute() : s.session.SalvschedaExecute();
        } else if (command == "save") {
            saved = s.session.SalvschedaExecute();
        } else {
            s.ui.yesNo.push_back(true);
            saved = s.session.AskSaveChanges();
        }
        QVERIFY(!saved);
        QCOMPARE(s.ui.messages, QList<int>{int(StandardMessage::OperationFailed)});
        QCOMPARE(s.storage.files.size(), filesBefore);
        if (command != "first save")
            QCOMPARE(s.storage.files[s.path("Banca.ovn")].card.Lv_pas1.size(), std::size_t(0));
        // A save of a card with a file renews the record key before it writes; the passwords stay
        // readable under it, everything else is as it was.
        QStringList after = s.snapshot();
        // Index 6 is the record key in the snapshot. It is put back only for the two commands that
        // renew it; for a first save and a save as, the comparison also demands an unchanged
        // record key.
        if (command == "save" || command == "exit")
            after[6] = before[6];
        QCOMPARE(after, before);
        QVERIFY(!s.ui.failed);
    }

    // A Twofish and a Blowfish card, opened, changed, saved with "Salva scheda" and opened again with
    // the same Master Key: the file keeps its cipher and its key.
    void cipherAndMasterKeyStayThroughASave_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::newRow("Twofish") << 1;
        QTest::newRow("Blowfish") << 2;
    }
    void cipherAndMasterKeyStayThroughASave()
    {
        QFETCH(int, cipher);
        DiskSession s;
        const QString path = s.path("Cifrata.ovn");
        const SecureString master = MakeMasterString("chiave della scheda");
        {
            // The file is written with a KeyStore of its own, gone before the session opens the
            // card. The session therefore has to get the record key from the file, as its own is a
            // different one.
            KeyStore writer;
            writer.MakeRunSecret();
            writer.MakeRecordKey();
            CardData card;
            card.SetDefaultGroups();
            TPasswordRecord record;
            record.IDENTIFICATIVO = QStringLiteral("Posta");
            record.PASSWORD = writer.EncryptWithRecordKey("prima");
            record.ABX = 11;
            card.AppendRecord(record);
            QVERIFY(WriteCardFile(path, card, writer.RecordKey(), CardCipherOf(cipher), master.view()));
        }
        // Queues fresh answers on each call, because the first opening uses them up and the card
        // is opened twice.
        const auto open = [&] {
            s.ui.openPaths.push_back(path);
            s.ui.cardKeys.push_back(QStringLiteral("chiave della scheda"));
            s.session.AprischedaExecute();
        };

        open();
        QCOMPARE(s.ui.messages, QList<int>());
        QCOMPARE(s.state.Lab_Alg, cipher);
        QCOMPARE(s.card.Lv_pas1.size(), std::size_t(1));
        s.addRecord();
        QVERIFY(s.session.SalvschedaExecute());
        QCOMPARE(s.ui.asked, (QStringList{"open path", "card key"})); // no Master Key was asked for

        // Reads the file directly, without the session, so the cipher and the record count are
        // those on disk and not what the session remembers.
        const CardReadResult file = ReadCardFile(path, master.view());
        QVERIFY(file);
        QCOMPARE(int(file.opened.cipher), cipher);
        QCOMPARE(file.opened.card.Lv_pas1.size(), std::size_t(2));

        QVERIFY(s.session.ChiudischedaExecute());
        open();
        QCOMPARE(s.ui.messages, QList<int>());
        QCOMPARE(s.state.Lab_mod, CardMode::InFile);
        QCOMPARE(s.state.Lab_Alg, cipher);
        QCOMPARE(s.keys.ReadHeldMasterKey(), master);
        QCOMPARE(s.card.Lv_pas1.size(), std::size_t(2));
        // The first password was encrypted by the separate KeyStore and the second by the session.
        // Both must survive the renewed record key, the write and the second reading.
        QCOMPARE(std::string(s.keys.DecryptWithRecordKey(s.card.Lv_pas1[0].PASSWORD).view()), std::string("prima"));
        QCOMPARE(std::string(s.keys.DecryptWithRecordKey(s.card.Lv_pas1[1].PASSWORD).view()), std::string("segreta"));
        QVERIFY(!s.ui.failed);
    }

    void lockedCardRefusesNewAndOpen()
    {
        Session s;
        s.newSavedCard("Banca.ovn", "abcde");
        s.state.Lab_lok = true;
        // Emptied of the questions from newSavedCard, so an empty list afterwards means that both
        // commands stopped before any dialog.
        s.ui.asked.clear();
        s.session.NuovaschedaExecute();
        s.session.AprischedaExecute();
        QVERIFY(s.ui.asked.isEmpty());
        QCOMPARE(s.state.Lab_path, s.path("Banca.ovn"));
    }
};

// Sets up a core application without a GUI, which is enough because ScriptedUi stands in for the
// dialogs. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCardSession)
#include "TestCardSession.moc"
