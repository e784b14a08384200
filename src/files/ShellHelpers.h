#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QMimeData;
class QWidget;

namespace tarvonel {

class LanguageTable;

// The file's own small icon as the desktop's icon theme gives it (the file lists show one per row).
QIcon SmallFileIcon(const QString& path);

// The files dropped on a window: the local files of the drop, as full paths in the order given;
// anything that is not a local file (a web address, a remote file) is left out.
class TDropFiles
{
public:
    explicit TDropFiles(const QMimeData* data);
    int GetCount() const { return static_cast<int>(m_names.size()); }
    QString GetFileName(int index) const { return m_names.value(index); }
    const QStringList& GetFileNames() const { return m_names; }

private:
    QStringList m_names;
};

// Opens the file's properties (TFrmProperties) over parent and returns when it is closed.
void ShowFileProperties(const QString& path, const LanguageTable& language, QWidget* parent);

} // namespace tarvonel
