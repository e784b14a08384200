/*
 * Turns the fields of a mail into xdg-email arguments and runs that program. The data passes
 * through two forms: mailRequestList builds "name=value" lines, and buildMailArguments reads them
 * back by name, refusing a bad path or recipient before there are any arguments to run. The
 * launcher then starts the process without waiting and reports through a callback.
 */
#include "Mail.h"

#include "contacts/ContactsFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tarvonel::mail {

namespace {

// The value of a request line by name, or nothing when no line holds it.
std::optional<QString> valueOf(const QStringList& request, const QString& name)
{
    // The "=" is part of the prefix, so a search for "attachment1" does not stop at a line
    // "attachment10=...".
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : request) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return std::nullopt;
}

} // namespace

QStringList mailRequestList(const QString& to, const QString& subject, const QString& body,
                            const QStringList& attachments, const FileExists& exists)
{
    QStringList request;
    if (!to.isEmpty())
        request.append(QStringLiteral("to=") + to);
    if (!subject.isEmpty())
        request.append(QStringLiteral("subject=") + subject);
    if (!body.isEmpty())
        request.append(QStringLiteral("body=") + body);
    int n = 0;
    for (const QString& path : attachments) {
        // The number moves on just for a path that is kept: "/a", a missing "/b" and "/c" give
        // attachment0=/a and attachment1=/c. A gap would end the loop in buildMailArguments early.
        if (!path.isEmpty() && exists(path))
            request.append(QStringLiteral("attachment%1=").arg(n++) + path);
    }
    return request;
}

bool isSafeAttachmentPath(const QString& path)
{
    // Also refuses an empty path, and ensures that the argument cannot begin with "-" and be read
    // as an option.
    if (!QDir::isAbsolutePath(path))
        return false;
    // xdg-email's helpers read the path again: one route runs `echo -e` over it, so a "\x27" or "\x2c" in a
    // name would become a quote or comma there and add recipients and attachments to the compose command.
    for (QChar ch : path) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'\'' || c == u'"' || c == u',' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}

MailArguments buildMailArguments(const QStringList& request)
{
    MailArguments result;
    // Collected apart from the result and copied into it at the very end, so the early returns
    // carry an error with an empty list.
    QStringList arguments{QStringLiteral("--utf8")};
    if (const auto subject = valueOf(request, QStringLiteral("subject")); subject && !subject->isEmpty())
        arguments << QStringLiteral("--subject") << *subject;
    if (const auto body = valueOf(request, QStringLiteral("body")); body && !body->isEmpty())
        arguments << QStringLiteral("--body") << *body;
    for (int n = 0;; ++n) {
        const auto path = valueOf(request, QStringLiteral("attachment%1").arg(n));
        if (!path)
            break;
        if (!isSafeAttachmentPath(*path)) {
            result.error = ArgumentsError::BadAttachment;
            return result;
        }
        arguments << QStringLiteral("--attach") << *path;
    }
    if (const auto to = valueOf(request, QStringLiteral("to")); to && !to->isEmpty()) {
        if (!contacts::isPlainMailAddress(*to)) {
            result.error = ArgumentsError::BadAddress;
            return result;
        }
        arguments << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(*to, "@"));
    }
    result.arguments = arguments;
    return result;
}

MailLauncher xdgEmailLauncher()
{
    return [](const QStringList& arguments, std::function<void(LaunchOutcome)> done) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (program.isEmpty()) {
            done(LaunchOutcome::NotFound);
            return;
        }
        // Has no parent, so it outlives the caller's window; report disposes of it once the
        // outcome is known.
        auto* process = new QProcess;
        process->setProgram(program);
        process->setArguments(arguments);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // A crash emits both errorOccurred and finished. The shared flag lets the first through
        // and drops the second, so done runs once.
        auto reported = std::make_shared<bool>(false);
        auto report = [process, reported, done](LaunchOutcome outcome) {
            if (*reported)
                return;
            *reported = true;
            // Deferred because this runs inside a signal of the process itself, which must not be
            // destroyed before the signal returns.
            process->deleteLater();
            done(outcome);
        };
        // Needed beside finished, which is not emitted when the program fails to start. Errors
        // during a run that goes on are ignored here.
        QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart || process->state() == QProcess::NotRunning)
                report(LaunchOutcome::FailedToStart);
        });
        QObject::connect(process, &QProcess::finished, process, [report](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit)
                report(LaunchOutcome::FailedToStart);
            else
                report(code == 0 ? LaunchOutcome::Started : LaunchOutcome::NoMethod);
        });
        process->start(QIODevice::NotOpen);
    };
}

} // namespace tarvonel::mail
