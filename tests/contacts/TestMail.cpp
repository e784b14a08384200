/*
 * Checks how a mail request turns into a command line for xdg-email and what the launcher reports
 * after running it. The table-driven test builds key=value lines with mail::mailRequestList and
 * feeds those same lines to mail::buildMailArguments, so one row covers both steps. The launcher
 * tests put a temporary folder on PATH, with or without a fake xdg-email script, and run the real
 * launcher against it. The script must be written and PATH replaced before launch is called, and
 * the recorded arguments must be read while the temporary folder still exists.
 */
#include "contacts/Mail.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tarvonel;

namespace {

// A stand-in for xdg-email: records its arguments, NUL-separated, beside itself and exits with code.
bool writeFakeXdgEmail(const QString& folder, int code)
{
    // The launcher finds its program by this name on PATH, so the file must be called exactly
    // xdg-email.
    const QString path = folder + QStringLiteral("/xdg-email");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // NUL is the one byte an argument cannot hold, so it separates arguments even when they
    // contain blanks, quotes or line breaks. The record lands in the script's own folder, found
    // with dirname, an outside program that must be reachable through PATH.
    script.write("#!/bin/sh\n"
                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/arguments\"\n"
                 "exit " +
                 QByteArray::number(code) + "\n");
    // Closing writes out the buffered text. It must happen before the script is run, as Linux may
    // refuse to execute a file that is still open for writing.
    script.close();
    // Without the owner's execute bit the script could not be started. The result goes to a
    // QVERIFY in the calling test.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Gives an empty list when the script never ran and so left no record, which differs from any
// non-empty list a test expects.
QStringList recordedArguments(const QString& folder)
{
    QFile file(folder + QStringLiteral("/arguments"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // The script ends every argument with NUL, so "a\0b\0" would split into "a", "b" and an empty
    // third part. Just one NUL is cut, so an argument that is itself empty and comes last is kept.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    for (const QByteArray& part : bytes.split('\0'))
        arguments.append(QString::fromUtf8(part));
    return arguments;
}

// Runs the real launcher and waits for its one report.
std::optional<mail::LaunchOutcome> launch(const QStringList& arguments)
{
    // Stays empty until a report arrives. The function also returns an empty value on a time-out
    // or a second report, so a comparison with an expected outcome fails in both cases.
    std::optional<mail::LaunchOutcome> outcome;
    int reports = 0;
    mail::xdgEmailLauncher()(arguments, [&](mail::LaunchOutcome o) {
        outcome = o;
        ++reports;
    });
    // qWaitFor keeps the event loop running, so a report that comes after the launcher call has
    // returned can still be delivered. It ends as soon as one is counted, or after 10 seconds.
    if (!QTest::qWaitFor([&] { return reports > 0; }, 10000))
        return std::nullopt;
    // Leaves 50 ms more for a wrong second report: with reports at 2 the outcome is thrown away,
    // although the first one may have been right.
    QTest::qWait(50);
    return reports == 1 ? outcome : std::nullopt;
}

// Replaces PATH for the life of the object and puts it back in the destructor, so it is restored
// even when a failing QCOMPARE leaves the test early. Declared after the temporary folder, it is
// destroyed first, before the folder is removed.
class PathOverride
{
public:
    // The old value is read in the initialiser, before the body overwrites the variable.
    explicit PathOverride(const QByteArray& path) : m_old(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathOverride() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

} // namespace

class TestMail : public QObject
{
    Q_OBJECT

private slots:
    void sendRequestToArguments_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("files");
        // Those of the files that the existence check is to deny, as if they had been removed
        // after being chosen.
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("request");
        QTest::addColumn<QStringList>("arguments"); // empty: nothing is launched

        const QStringList three{"/home/u/a.Criptato", "/home/u/b.Criptato", "/home/u/c.Criptato"};
        // Fixes the order for a full request: --utf8 first, then each option with its value as a
        // separate argument, and the recipient last as a mailto: address. Attachments keep the
        // order of the files and count from 0.
        QTest::newRow("everything") << "mario@rossi.it"
                                    << "File"
                                    << "Ecco i file" << three << QStringList{}
                                    << QStringList{"to=mario@rossi.it",
                                                   "subject=File",
                                                   "body=Ecco i file",
                                                   "attachment0=/home/u/a.Criptato",
                                                   "attachment1=/home/u/b.Criptato",
                                                   "attachment2=/home/u/c.Criptato"}
                                    << QStringList{"--utf8",
                                                   "--subject",
                                                   "File",
                                                   "--body",
                                                   "Ecco i file",
                                                   "--attach",
                                                   "/home/u/a.Criptato",
                                                   "--attach",
                                                   "/home/u/b.Criptato",
                                                   "--attach",
                                                   "/home/u/c.Criptato",
                                                   "mailto:mario@rossi.it"};
        // With b gone, c moves from attachment2 to attachment1, so the numbers run on without a
        // gap.
        QTest::newRow("second file removed: the rest renumbered")
            << "mario@rossi.it"
            << "File"
            << "" << three << QStringList{"/home/u/b.Criptato"}
            << QStringList{"to=mario@rossi.it", "subject=File", "attachment0=/home/u/a.Criptato",
                           "attachment1=/home/u/c.Criptato"}
            << QStringList{"--utf8",
                           "--subject",
                           "File",
                           "--attach",
                           "/home/u/a.Criptato",
                           "--attach",
                           "/home/u/c.Criptato",
                           "mailto:mario@rossi.it"};
        // An empty field gives no line in the request and no option, rather than an option with an
        // empty value.
        QTest::newRow("empty subject left out")
            << "mario@rossi.it"
            << ""
            << "Ciao" << QStringList{} << QStringList{} << QStringList{"to=mario@rossi.it", "body=Ciao"}
            << QStringList{"--utf8", "--body", "Ciao", "mailto:mario@rossi.it"};
        QTest::newRow("empty recipient: no address")
            << ""
            << "File"
            << "" << QStringList{"/home/u/a.Criptato"} << QStringList{}
            << QStringList{"subject=File", "attachment0=/home/u/a.Criptato"}
            << QStringList{"--utf8", "--subject", "File", "--attach", "/home/u/a.Criptato"};
        // The request keeps the address as typed; only the second step encodes it, "+" to %2B, "/"
        // to %2F and the braces to %7B and %7D, while "@" stays.
        QTest::newRow("signs of the address percent-encoded")
            << "a+b/c{d}@x.it"
            << ""
            << "" << QStringList{} << QStringList{} << QStringList{"to=a+b/c{d}@x.it"}
            << QStringList{"--utf8", "mailto:a%2Bb%2Fc%7Bd%7D@x.it"};
        // The path goes over unquoted and unencoded, since it is an argument of its own and not
        // part of a URL or a shell line.
        QTest::newRow("accents, blanks and signs in a path")
            << ""
            << ""
            << "" << QStringList{QString::fromUtf8("/home/u/caffè perché (1) & 100% $x;.txt.Criptato")} << QStringList{}
            << QStringList{QString::fromUtf8("attachment0=/home/u/caffè perché (1) & 100% $x;.txt.Criptato")}
            << QStringList{"--utf8", "--attach", QString::fromUtf8("/home/u/caffè perché (1) & 100% $x;.txt.Criptato")};
        // The request line holds two "=" signs and is cut at the first, so all of
        // "--attach=/etc/shadow" is the value that follows --subject.
        QTest::newRow("a subject that looks like an option stays a value")
            << ""
            << "--attach=/etc/shadow"
            << "" << QStringList{} << QStringList{} << QStringList{"subject=--attach=/etc/shadow"}
            << QStringList{"--utf8", "--subject", "--attach=/etc/shadow"};

        // The request is still built with these addresses; the refusal comes in
        // buildMailArguments. It drops the whole command, although the attachment in the same row
        // is a good one.
        const QStringList hostileAddresses{"a@x.it,b@y.it", "a@x.it?attach=/etc/passwd",
                                           "-a@x.it",       "a b@x.it",
                                           "<a@x.it>",      "a;b@x.it",
                                           "a\"b@x.it",     "a\\b@x.it",
                                           "a&b@x.it",      "a%0Ab@x.it",
                                           "a\nb@x.it",     "mario"};
        // The line break is written out as a backslash and "n" so that the row's name stays on one
        // line. A copy is changed, as replace works in place and the row needs the original
        // address.
        for (const QString& address : hostileAddresses)
            QTest::newRow(qPrintable(QStringLiteral("hostile address %1").arg(QString(address).replace('\n', "\\n"))))
                << address << ""
                << "" << QStringList{"/home/u/a.Criptato"} << QStringList{}
                << QStringList{"to=" + address, "attachment0=/home/u/a.Criptato"} << QStringList{};
        // A name may hold any byte but "/" and NUL. xdg-email reads "\x27" and "\x2c" of a name as a quote
        // and a comma, so each backslash is refused, with quotes, commas and C0, DEL and C1 controls.
        QStringList hostilePaths{"/home/u/it's.Criptato",
                                 "/home/u/a,b.Criptato",
                                 "/home/u/a\nb.Criptato",
                                 "/home/u/a\tb.Criptato",
                                 "relative/a.Criptato",
                                 "/home/u/x\\x27\\x2cto=\\x27spia@x.it\\x27\\x2cattachment=\\x27\\x2fetc\\x2fpasswd",
                                 "/home/u/a\\x2cb.Criptato",
                                 "/home/u/a\\b.Criptato",
                                 "/home/u/a\\nb.Criptato",
                                 "/home/u/\\",
                                 "/home/u/a\"b.Criptato"};
        // 0x80 and 0x9f are the two ends of the C1 range, 0x85 lies inside it, and 0x7f is DEL,
        // just below.
        for (const char16_t control : {u'\x7f', u'\x80', u'\x85', u'\x9f'})
            hostilePaths.append(QStringLiteral("/home/u/a") + QChar(control) + QStringLiteral("b.Criptato"));
        // One refused path empties the whole argument list, although the recipient is good: no
        // mail goes out with an attachment quietly left off.
        for (const QString& path : hostilePaths)
            QTest::newRow(qPrintable(
                QStringLiteral("hostile path %1").arg(QString(path).replace('\n', "\\n").replace('\t', "\\t"))))
                << "mario@rossi.it"
                << ""
                << "" << QStringList{path} << QStringList{} << QStringList{"to=mario@rossi.it", "attachment0=" + path}
                << QStringList{};
    }

    void sendRequestToArguments()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, files);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, request);
        QFETCH(QStringList, arguments);
        // The paths in the table are never created; this set alone decides which of them exist.
        const QSet<QString> gone(missing.begin(), missing.end());
        const QStringList built =
            mail::mailRequestList(to, subject, body, files, [&](const QString& path) { return !gone.contains(path); });
        QCOMPARE(built, request);
        const mail::MailArguments result = mail::buildMailArguments(built);
        QCOMPARE(result.arguments, arguments);
        // Ties the error to the list: a refused request has an error and no arguments, an accepted
        // one has no error and at least --utf8.
        QCOMPARE(result.error == mail::ArgumentsError::None, !arguments.isEmpty());
    }

    void fakeXdgEmailReceivesTheArguments()
    {
        QTemporaryDir bin;
        QVERIFY(writeFakeXdgEmail(bin.path(), 0));
        // The fake's folder comes first, so it wins over an installed xdg-email. The system
        // folders stay behind it because the script calls dirname.
        const PathOverride path(bin.path().toLocal8Bit() + ":/usr/bin:/bin");
        // The quotes, the "$HOME" and the blank in the path would each be altered or split if a
        // shell read the line.
        const QStringList arguments{"--utf8",
                                    "--subject",
                                    "Oggetto con 'apici' e $HOME",
                                    "--attach",
                                    "/home/u/a b.Criptato",
                                    "mailto:mario@rossi.it"};
        QCOMPARE(launch(arguments), std::optional(mail::LaunchOutcome::Started));
        // Every argument arrives as it was, none read by a shell.
        QCOMPARE(recordedArguments(bin.path()), arguments);
    }

    void noMailClient()
    {
        QTemporaryDir bin;
        // Exit code 3 must come back as NoMethod, where code 0 gives Started, so the launcher has
        // to look at how the script ended.
        QVERIFY(writeFakeXdgEmail(bin.path(), 3));
        const PathOverride path(bin.path().toLocal8Bit() + ":/usr/bin:/bin");
        QCOMPARE(launch({"--utf8"}), std::optional(mail::LaunchOutcome::NoMethod));
    }

    void missingXdgEmail()
    {
        QTemporaryDir empty;
        // PATH holds nothing but an empty folder, so an xdg-email installed on the machine is not
        // found either.
        const PathOverride path(empty.path().toLocal8Bit());
        QCOMPARE(launch({"--utf8"}), std::optional(mail::LaunchOutcome::NotFound));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below for the
// program to link.
QTEST_MAIN(TestMail)
#include "TestMail.moc"
