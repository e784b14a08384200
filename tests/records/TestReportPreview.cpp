#include "records/ReportPreview.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace tarvonel;

namespace {

// What the preview looked like while it was up.
struct Shown
{
    QSize normal; // its size where no window manager maximises it
    bool maximised = false;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    bool fitWidthChecked = false;
};

Shown showReport(QPageLayout::Orientation orientation)
{
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(QStringLiteral("Elenco delle password della scheda"));
    Shown shown;
    previewReport(std::move(document), reportPageLayout(orientation), QStringLiteral("Anteprima"), nullptr,
                  [&shown](QPrintPreviewDialog& dialog) {
                      dialog.show();
                      QCoreApplication::processEvents();
                      shown.normal = dialog.isMaximized() ? dialog.normalGeometry().size() : dialog.size();
                      shown.maximised = dialog.isMaximized();
                      if (const auto* preview = dialog.findChild<QPrintPreviewWidget*>())
                          shown.zoom = preview->zoomMode();
                      if (const auto* fit = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
                          shown.fitWidthChecked = fit->isChecked();
                      dialog.reject();
                  });
    return shown;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    // The preview opens maximised; where nothing maximises it, it still takes most of the screen (not a
    // strip of the tool bar) and never more, and its page fills its width, as its tool bar shows.
    void usableSizeAndPageFittedToWidth_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("portrait") << int(QPageLayout::Portrait);
        QTest::newRow("landscape") << int(QPageLayout::Landscape);
    }

    void usableSizeAndPageFittedToWidth()
    {
        QFETCH(int, orientation);
        const Shown shown = showReport(QPageLayout::Orientation(orientation));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY(shown.maximised);
        QVERIFY2(shown.normal.width() >= screen.width() / 2 && shown.normal.height() >= screen.height() / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(shown.normal.width()).arg(shown.normal.height())));
        QVERIFY(shown.normal.width() <= screen.width() && shown.normal.height() <= screen.height());
        QCOMPARE(shown.zoom, QPrintPreviewWidget::FitToWidth);
        QVERIFY(shown.fitWidthChecked);
    }
};

QTEST_MAIN(TestReportPreview)
#include "TestReportPreview.moc"
