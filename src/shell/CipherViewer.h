#pragma once

#include "ui/DialogBase.h"

namespace tarvonel {

// Shows the enciphered bytes of a card file, read-only: nothing in it can write the file back.
class CipherViewer : public TDialogBase
{
    Q_OBJECT

public:
    explicit CipherViewer(const QString& path, QWidget* parent = nullptr);

    // The dump shown: offset, sixteen bytes in hexadecimal and their printable form, one line each,
    // up to maxBytes; a longer file ends with a line that says how much is left out.
    static QString hexDump(const QByteArray& bytes, qint64 totalSize);
    static constexpr qint64 kMaxBytes = 256 * 1024;
};

} // namespace tarvonel
