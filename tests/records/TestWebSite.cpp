/*
 * Tests which texts in a record's site field are opened as web addresses and which are ignored.
 * One test feeds single texts to WebSiteAddress and OpenWebSite; the other builds a card, selects
 * a row and runs the menu command or the double click. In both, the opener is a lambda that
 * records its calls, so no browser starts and a refused text leaves the list empty. An empty
 * opened column in the tables means that the opener must not be called.
 */
#include "records/WebSite.h"

#include <QtTest>

using namespace tarvonel;

namespace {

// The sites are appended to one group in the given order, so row 0 is the first of them. URL and
// DATA both get the text.
CardData cardWithSites(const QStringList& sites)
{
    CardData card;
    card.Tw2 = {{0, QStringLiteral("Root")}};
    card.ListBox11 = {97};
    for (const QString& site : sites) {
        TPasswordRecord record;
        record.URL = site;
        record.DATA = site;
        card.AppendRecord(record);
    }
    card.ShowGroup(0);
    return card;
}

} // namespace

class TestWebSite : public QObject
{
    Q_OBJECT

private slots:
    void address_data();
    void address();
    void commandsOpenOnlyWhatTheyMay_data();
    void commandsOpenOnlyWhatTheyMay();
};

void TestWebSite::address_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened

    QTest::newRow("https") << "https://example.org/login?next=1"
                           << "https://example.org/login?next=1";
    QTest::newRow("http") << "http://example.org"
                          << "http://example.org";
    // Scheme and host are lowered, but the path keeps its capitals: /A stays /A, since paths may
    // be case-sensitive.
    QTest::newRow("scheme in capitals") << "HTTPS://Example.org/A"
                                        << "https://example.org/A";
    QTest::newRow("www. gets http://") << "www.example.org/path"
                                       << "http://www.example.org/path";
    QTest::newRow("WWW. in capitals") << "WWW.example.org"
                                      << "http://www.example.org";
    QTest::newRow("blanks around") << "  https://example.org  "
                                   << "https://example.org";
    QTest::newRow("blank inside is encoded") << "https://example.org/a b"
                                             << "https://example.org/a%20b";
    QTest::newRow("placeholder") << "------"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("no scheme") << "example.org"
                               << "";
    QTest::newRow("ftp") << "ftp://example.org/file"
                         << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("program path") << "/usr/bin/xterm"
                                  << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("mail") << "mailto:anna@example.org"
                          << "";
    QTest::newRow("no host") << "http://"
                             << "";
    // The scheme is an allowed one, yet without // QUrl reads example.org as the path and the host
    // stays empty.
    QTest::newRow("scheme without host") << "https:example.org"
                                         << "";
    QTest::newRow("option-like text") << "--new-window http://example.org"
                                      << "";
    QTest::newRow("shell text after www.") << "www.example.org;rm -rf ~"
                                           << "";
    QTest::newRow("command substitution") << "$(reboot)"
                                          << "";
}

void TestWebSite::address()
{
    QFETCH(QString, site);
    QFETCH(QString, opened);

    const std::optional<QUrl> url = WebSiteAddress(site);
    // The blank inside a path comes out as %20 only with FullyEncoded; the default form would show
    // it decoded. A missing address becomes an empty string, to match the table.
    QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), opened);

    QList<QUrl> calls;
    const bool handed = OpenWebSite(site, [&](const QUrl& u) {
        calls << u;
        return true;
    });
    QCOMPARE(handed, !opened.isEmpty());
    // The count is checked beside the return value, so a refused text may not reach the opener
    // even if false is returned.
    QCOMPARE(calls.size(), opened.isEmpty() ? 0 : 1);
}

void TestWebSite::commandsOpenOnlyWhatTheyMay_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");
    // Only the menu command is given this flag; the double click rows leave it false.
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("actionEnabled");
    QTest::addColumn<QString>("opened");

    QTest::newRow("menu command") << "menu" << 0 << false << true << "https://example.org";
    QTest::newRow("menu command, other row") << "menu" << 1 << false << true << "http://www.example.net";
    QTest::newRow("menu command, covered card area") << "menu" << 0 << true << true << "";
    QTest::newRow("menu command, no row selected") << "menu" << -1 << false << true << "";
    QTest::newRow("menu command, placeholder") << "menu" << 2 << false << true << "";
    QTest::newRow("double click") << "click" << 0 << false << true << "https://example.org";
    QTest::newRow("double click, action disabled") << "click" << 0 << false << false << "";
}

void TestWebSite::commandsOpenOnlyWhatTheyMay()
{
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(bool, covered);
    QFETCH(bool, actionEnabled);
    QFETCH(QString, opened);

    CardData card = cardWithSites(
        {QStringLiteral("https://example.org"), QStringLiteral("www.example.net"), QStringLiteral("------")});
    card.SyncSelectedRecord(row);
    // Set after the row is selected, so the table's value holds whatever selecting does to the
    // actions.
    card.actions.Apriweb = actionEnabled;

    QStringList calls;
    const UrlOpener open = [&](const QUrl& url) {
        calls << url.toString();
        return true;
    };
    if (command == QLatin1String("menu"))
        ApriwebExecute(card, covered, open);
    else
        Lv_pasDblClick(card, open);
    // Comparing the whole list also fails on a second call for the same address.
    QCOMPARE(calls, opened.isEmpty() ? QStringList() : QStringList{opened});
}

// No application object is created; the commands work on the card data alone and the opener is a
// lambda.
QTEST_APPLESS_MAIN(TestWebSite)
#include "TestWebSite.moc"
