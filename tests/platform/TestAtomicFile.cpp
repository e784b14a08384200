#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tarvonel;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void commitReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        writeFileAtomically(path.toStdString(), "new contents");
        QCOMPARE(readAll(path), QByteArray("new contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"card.ovn"});
    }

    void uncommittedWriteLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        {
            AtomicFile file(path.toStdString());
            file.write(std::string_view("half written"));
        }
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"card.ovn"});
    }

    void readOnlyFolderFailsAndKeepsTheFile()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath("card.ovn");
        writeFileAtomically(path.toStdString(), "old");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(IoError, writeFileAtomically(path.toStdString(), "new"));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readAll(path), QByteArray("old"));
    }

    void missingFolderFails()
    {
        QVERIFY_THROWS_EXCEPTION(IoError, writeFileAtomically("/nonexistent/folder/x", "data"));
    }

    void privateFilesAreOwnerOnly_data()
    {
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("private") << true;
        QTest::newRow("normal") << false;
    }
    void privateFilesAreOwnerOnly()
    {
        QFETCH(bool, isPrivate);
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        const mode_t oldMask = umask(022);
        writeFileAtomically(path.toStdString(), "x", isPrivate ? AtomicFile::Mode::Private : AtomicFile::Mode::Normal);
        umask(oldMask);
        struct stat st{};
        QCOMPARE(stat(path.toLocal8Bit().constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), isPrivate ? 0600 : 0644);
    }
};

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "TestAtomicFile.moc"
