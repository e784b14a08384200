#include "OptionsFile.h"

#include "appdata/OptionLines.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/FileNames.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <mutex>
#include <string_view>

// The template lives in a static library; its resource must be registered by name, outside any namespace.
static void registerOptionsResource()
{
    Q_INIT_RESOURCE(options);
}

namespace tarvonel {

namespace {

// The blanks a profile reader drops around keys and values.
bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\v' || ch == u'\f';
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// As a Windows string list loads a file: CR LF, CR or LF ends a line, and a last line without an
// end is still a line.
QStringList splitLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(
            cp1252::toUnicode(std::string_view(bytes.constData() + start, static_cast<std::size_t>(i - start))));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(
            cp1252::toUnicode(std::string_view(bytes.constData() + start, static_cast<std::size_t>(size - start))));
    return lines;
}

bool isStorableLine(const QString& text)
{
    for (QChar ch : text) {
        if (ch == u'\r' || ch == u'\n' || !cp1252::canEncode(ch))
            return false;
    }
    return true;
}

// Either the whole file is replaced or the old one stays: through the atomic file layer, which checks
// every write, the sync and the close before the rename.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    try {
        writeFileAtomically(QFile::encodeName(path).toStdString(),
                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return true;
    } catch (const IoError& failure) {
        error = QString::fromLocal8Bit(failure.what()); // names the file
        return false;
    }
}

int hexDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

const QStringList& OptionsFile::templateLines()
{
    static const QStringList lines = splitLines(templateBytes());
    return lines;
}

QByteArray OptionsFile::templateBytes()
{
    static std::once_flag registered;
    std::call_once(registered, registerOptionsResource);
    QFile resource(QStringLiteral(":/appdata/Tarvonel.ini.template"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    // The template's anti-brute-force string is a setting of the build.
    QByteArray bytes = resource.readAll();
    bytes.replace(QByteArrayLiteral("@ANTI_BRUTE_FORCE@"), QByteArray::fromHex(settings::kAntiBruteForceHex));
    return bytes;
}

QString OptionsFile::builtInAntiBruteForceString()
{
    static const QString prefix = optionLineText(Option::AntiBruteForceString, QString());
    const QString line = templateLines().value(optionLine(Option::AntiBruteForceString).line);
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

OptionsFile::OptionsFile(QString programDir) : m_programDir(std::move(programDir)) {}

QString OptionsFile::existingPath() const
{
    return findFileIgnoringCase(m_programDir, fileName());
}

QString OptionsFile::savePath() const
{
    return QDir(m_programDir).filePath(fileName());
}

bool OptionsFile::ensureExists()
{
    m_error.clear();
    if (QFileInfo::exists(existingPath()))
        return true;
    const QByteArray bytes = templateBytes();
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("The options template is missing from the program");
        return false;
    }
    return writeWholeFile(savePath(), bytes, m_error);
}

bool OptionsFile::load()
{
    m_error.clear();
    const QString path = existingPath();
    QFile file(path);
    if (!file.exists()) {
        m_error = path + QStringLiteral(": the file does not exist");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (file.size() > kMaximumFileBytes) {
        m_error = path + QStringLiteral(": the file is too large to be an options file");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (bytes.size() > kMaximumFileBytes) {
        m_error = path + QStringLiteral(": the file is too large to be an options file");
        return false;
    }
    setContent(bytes);
    return true;
}

bool OptionsFile::save()
{
    m_error.clear();
    const QString path = savePath();
    if (m_lines.isEmpty()) {
        m_error = path + QStringLiteral(": no options lines are loaded");
        return false;
    }
    const std::optional<QByteArray> bytes = content();
    if (!bytes) {
        m_error = path + QStringLiteral(": a line holds a character that the file cannot store");
        return false;
    }
    return writeWholeFile(path, *bytes, m_error);
}

void OptionsFile::setContent(const QByteArray& bytes)
{
    m_lines = splitLines(bytes);
    // Every writer replaces its line by number, so lines 0 to 117 must all exist.
    const QStringList& fill = templateLines();
    for (qsizetype n = m_lines.size(); n < fill.size(); ++n)
        m_lines.append(fill[n]);
}

std::optional<QByteArray> OptionsFile::content() const
{
    QByteArray bytes;
    for (const QString& line : m_lines) {
        if (!isStorableLine(line))
            return std::nullopt;
        const std::optional<std::string> encoded = cp1252::fromUnicode(line);
        bytes.append(encoded->data(), static_cast<qsizetype>(encoded->size()));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

bool OptionsFile::replaceLine(int n, const QString& text)
{
    if (n < 0 || n >= lineCount() || !isStorableLine(text))
        return false;
    m_lines[n] = text;
    return true;
}

bool OptionsFile::appendLine(const QString& text)
{
    if (lineCount() == 0 || !isStorableLine(text))
        return false;
    m_lines.append(text);
    return true;
}

bool OptionsFile::removeLine(int n)
{
    if (n <= kLastFixedLine || n >= lineCount())
        return false;
    m_lines.removeAt(n);
    return true;
}

std::optional<QString> OptionsFile::value(const QString& key) const
{
    const QString wanted = trimBlanks(key);
    if (wanted.isEmpty())
        return std::nullopt;
    bool inSection = false;
    for (const QString& raw : m_lines) {
        const QString line = trimBlanks(raw);
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0) {
                inSection = cp1252::equalWithoutCase(trimBlanks(line.mid(1, close - 1)), u"Tarvonel");
                continue;
            }
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (cp1252::equalWithoutCase(trimBlanks(line.left(equals)), wanted))
            return trimBlanks(line.mid(equals + 1));
    }
    return std::nullopt;
}

QString OptionsFile::readString(const QString& key, const QString& def) const
{
    return value(key).value_or(def);
}

bool OptionsFile::readBool(const QString& key, bool def) const
{
    const std::optional<QString> text = value(key);
    return text ? *text == u"True" : def;
}

int OptionsFile::readInt(const QString& key, int def) const
{
    const std::optional<QString> text = value(key);
    if (!text)
        return def;
    return parseInt(*text).value_or(def);
}

std::optional<int> OptionsFile::parseInt(const QString& text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    qint64 magnitude = 0;
    if (rest.startsWith(u'$') || cp1252::startsWithWithoutCase(rest, u"0x")) {
        const QStringView digits = rest.mid(rest.startsWith(u'$') ? 1 : 2);
        if (digits.isEmpty())
            return std::nullopt;
        quint64 bits = 0;
        for (QChar ch : digits) {
            const int digit = hexDigit(ch);
            if (digit < 0)
                return std::nullopt;
            bits = bits * 16 + static_cast<quint64>(digit);
            if (bits > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Hexadecimal gives the 32 bits of the value, so the high half of a colour reads as negative.
        magnitude = static_cast<qint32>(static_cast<quint32>(bits));
    } else {
        if (rest.isEmpty())
            return std::nullopt;
        for (QChar ch : rest) {
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
            magnitude = magnitude * 10 + (ch.unicode() - u'0');
            if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
                return std::nullopt;
        }
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(result);
}

} // namespace tarvonel
