#pragma once

#include <QColor>
#include <QString>

class QProgressBar;

// What the source files of the file-encryption window share.
namespace tarvonel::cifrafile {

// One sweep of the chunk bar is 64 MiB: 8192 chunks of 8192 bytes.
constexpr int kChunksPerSweep = 8192;

// The colour bar under the cipher choice: lime, yellow, red.
QColor cipherColour(int index);
void paintBar(QProgressBar* bar, const QColor& colour);
void emptyStaging(const QString& programDir);

} // namespace tarvonel::cifrafile
