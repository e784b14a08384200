#include "common/FileSizeLimit.h"
#include "platform/DesktopIntegration.h"
#include "shell/ShellIntegration.h"
#include "appdata/Tips.h"
#include "appdata/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace tarvonel;
using namespace tarvonel::desktop;

namespace {

// Every write of the tests is refused past this many bytes.
constexpr rlim_t kSizeLimit = 1024;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Numbered lines made from a pattern until the text reaches size bytes.
QByteArray padding(const char* pattern, int size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray(pattern).replace("%n", QByteArray::number(i));
    return out;
}

// One writer of the program: the file it replaces and the call, which gives false when it reports a
// failure (nothing when the call has no result to give).
struct Writer
{
    QString path;
    std::function<std::optional<bool>()> run;
};

} // namespace

// A write that the file system refuses part way must leave the old file byte-identical and be reported,
// whether the new contents fit in one write buffer or not.
class TestWriteFailures : public QObject
{
    Q_OBJECT

private slots:
    void refusedWriteKeepsTheOldFile_data();
    void refusedWriteKeepsTheOldFile();

private:
    Writer writer(const QString& name, int size);

    std::unique_ptr<QTemporaryDir> m_dir;
    XdgFolders m_folders;
    std::unique_ptr<Associations> m_associations;
    std::unique_ptr<OptionsFile> m_options;
    Sugnext m_tips;
};

void TestWriteFailures::refusedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("size"); // about the size of the new contents

    for (const char* name : {"mimeapps.list, association", "mimeapps.list, removal", "program shortcut", "web shortcut",
                             "tip position", "options file"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, 8 KiB").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << 8 * 1024;
        QTest::newRow(qPrintable(QStringLiteral("%1, 40 KiB").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << 40 * 1024;
    }
    // The built-in tips file has one size, over 16 KiB; the folder icon a few kilobytes.
    QTest::newRow("built-in tips file") << QStringLiteral("built-in tips file") << 0;
    QTest::newRow("folder icon") << QStringLiteral("folder icon") << 0;
}

Writer TestWriteFailures::writer(const QString& name, int size)
{
    const QString mimeApps = m_folders.configHome + QStringLiteral("/mimeapps.list");
    // Lines of others, some not valid UTF-8.
    const QByteArray foreign = "[Added Associations]\n" +
                               padding("x-scheme-handler/caf\xE9%n=vecchio-%n.desktop;text-%n.desktop;\n", size) +
                               "[Default Applications]\ntext/plain=org.gnome.gedit.desktop;\n";
    if (name == QLatin1String("mimeapps.list, association")) {
        writeBytes(mimeApps, foreign);
        return {mimeApps, [this] { return m_associations->registerType(cardFileType()); }};
    }
    if (name == QLatin1String("mimeapps.list, removal")) {
        writeBytes(mimeApps, foreign);
        if (!m_associations->registerType(cardFileType()))
            qWarning("registration failed");
        return {mimeApps, [this] { return m_associations->unregisterType(cardFileType()); }};
    }
    if (name == QLatin1String("program shortcut")) {
        const QString program = QStringLiteral("/opt/Tarvonel/Tarvonel");
        if (!writeProgramShortcut(m_folders, ShortcutPlace::Desktop, program, QStringLiteral("Tarvonel Ombrisca")))
            qWarning("first shortcut failed");
        // Letters that are not ASCII do not reach the file name, only the shown name.
        const QString longName = QStringLiteral("Tarvonel Ombrisca ") + QString(size / 2, QChar(0xE9));
        return {programShortcutPath(m_folders, ShortcutPlace::Desktop, QStringLiteral("Tarvonel Ombrisca")),
                [this, program, longName] {
                    return writeProgramShortcut(m_folders, ShortcutPlace::Desktop, program, longName);
                }};
    }
    if (name == QLatin1String("web shortcut")) {
        const QString path = m_dir->filePath(QStringLiteral("Tarvonel Sito Web.URL"));
        writeBytes(path, "[DEFAULT]\r\n" + padding("Nota%n=perch\xE8 %n\r\n", size) +
                             "[InternetShortcut]\r\nURL=http://old.example/\r\n");
        return {path, [path] { return WriteInternetShortcut(path, QStringLiteral("https://www.tarvonel.example")); }};
    }
    if (name == QLatin1String("tip position")) {
        const QString path = m_dir->filePath(QStringLiteral("Tips.ini"));
        writeBytes(path,
                   "[Tips]\r\n" + padding("%n=Suggerimento numero %n\r\n", size) + "[TipIndex]\r\nTipIndex=0\r\n");
        m_tips.TipFileName = path;
        // The tip is shown whatever happens to the position, so the call has no failure to report.
        return {path, [this] {
                    (void)m_tips.NextTip();
                    return std::optional<bool>();
                }};
    }
    if (name == QLatin1String("options file")) {
        m_options = std::make_unique<OptionsFile>(m_dir->path());
        if (!m_options->ensureExists() || !m_options->load())
            qWarning("no options file");
        const QString path = m_options->savePath();
        return {path, [this, size] {
                    return m_options->replaceLine(1, QStringLiteral("TarvoWindowState = ") + QString(size, 'x')) &&
                           m_options->save();
                }};
    }
    if (name == QLatin1String("folder icon")) {
        const QString path = m_dir->filePath(QStringLiteral("Cifra.ico"));
        return {path, [path] {
                    QImage picture(32, 32, QImage::Format_ARGB32);
                    picture.fill(QColor(0x20, 0x60, 0xA0));
                    return WriteFolderIcon(path, picture);
                }};
    }
    // The built-in tips file is written only where there is none.
    return {m_dir->filePath(QStringLiteral("Tips.ini")), [this] { return EnsureTipsFile(m_dir->path()); }};
}

void TestWriteFailures::refusedWriteKeepsTheOldFile()
{
    QFETCH(QString, writer);
    QFETCH(int, size);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folders = {m_dir->filePath(QStringLiteral("data")), m_dir->filePath(QStringLiteral("config")),
                 m_dir->filePath(QStringLiteral("Scrivania")), m_dir->filePath(QStringLiteral("Documenti"))};
    m_associations = std::make_unique<Associations>(m_folders, QStringLiteral("/opt/Tarvonel/Tarvonel"),
                                                    [](const QString&, const QStringList&) { return 0; });

    const Writer w = this->writer(writer, size);
    const bool existed = QFileInfo::exists(w.path);
    const QByteArray before = readBytes(w.path);
    const QStringList folderBefore = QDir(QFileInfo(w.path).path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(!existed || before.size() > qsizetype(kSizeLimit) || writer == QLatin1String("program shortcut"));

    std::optional<bool> result;
    {
        test::FileSizeLimit limit(kSizeLimit);
        QVERIFY(limit.active());
        result = w.run();
    }
    if (result)
        QVERIFY2(!*result, "the failed write was reported as done");
    QCOMPARE(QFileInfo::exists(w.path), existed);
    QCOMPARE(readBytes(w.path), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(w.path).path()).entryList(QDir::Files | QDir::Hidden), folderBefore);
}

QTEST_GUILESS_MAIN(TestWriteFailures)
#include "TestWriteFailures.moc"
