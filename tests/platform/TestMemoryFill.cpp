// Giving a block its pages ahead changes none of its bytes, whatever the block's size and alignment,
// while the caller writes into it at the same time.
#include "platform/MemoryFill.h"

#include <QTest>

#include <cstdint>
#include <memory>

using namespace tarvonel;

class TestMemoryFill : public QObject
{
    Q_OBJECT

private slots:
    void leavesTheBytesAsTheyAre_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("offset");
        QTest::newRow("smaller than a page") << 100 << 0;
        QTest::newRow("below the size worth a thread") << 512 * 1024 << 3;
        QTest::newRow("several MiB, aligned") << 6 * 1024 * 1024 << 0;
        QTest::newRow("several MiB, off a page's start") << 6 * 1024 * 1024 + 77 << 13;
    }
    void leavesTheBytesAsTheyAre()
    {
        QFETCH(int, size);
        QFETCH(int, offset);
        const auto block = std::make_unique<std::uint8_t[]>(std::size_t(size + offset));
        std::uint8_t* data = block.get() + offset;
        for (int i = 0; i < size / 2; ++i)
            data[i] = std::uint8_t(i * 7 + 1);
        {
            const MemoryFill fill(data, std::size_t(size));
            // The second half is written while the pages are given.
            for (int i = size / 2; i < size; ++i)
                data[i] = std::uint8_t(i * 7 + 1);
        }
        for (int i = 0; i < size; ++i) {
            if (data[i] != std::uint8_t(i * 7 + 1))
                QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestMemoryFill)
#include "TestMemoryFill.moc"
