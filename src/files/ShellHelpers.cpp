/*
 * Wraps Qt for the file lists: row icons, dropped files and the modal properties dialog.
 */
#include "ShellHelpers.h"

#include "FileProperties.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace tarvonel {

QIcon SmallFileIcon(const QString& path)
{
    // Built on the first call and kept for later rows.
    static const QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

TDropFiles::TDropFiles(const QMimeData* data)
{
    // Null data or a drop without URLs leaves the list empty, so GetCount() gives 0.
    if (!data || !data->hasUrls())
        return;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            m_names.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
    }
}

void ShowFileProperties(const QString& path, const LanguageTable& language, QWidget* parent)
{
    TFrmProperties dialog(path, language, parent);
    dialog.exec();
}

} // namespace tarvonel
