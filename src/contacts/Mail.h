#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvonel::mail {

// The mail request list: lines "name=value", a name whose value would be empty left out: "to",
// "subject", "body", then "attachment0", "attachment1", ... for the paths that name an existing file,
// numbered without gaps over those alone.
using FileExists = std::function<bool(const QString& path)>;
QStringList mailRequestList(const QString& to, const QString& subject, const QString& body,
                            const QStringList& attachments, const FileExists& exists);

// A path the mail client can be handed: absolute, and free of "\", "'", '"', "," and control characters
// (C0, DEL and C1): xdg-email's helpers read escapes, quotes and commas of the path again.
bool isSafeAttachmentPath(const QString& path);

enum class ArgumentsError {
    None,
    BadAddress,    // the recipient is no plain address
    BadAttachment, // an attachment path is refused
};

struct MailArguments
{
    ArgumentsError error = ArgumentsError::None;
    QStringList arguments; // empty unless error is None
};

// The arguments of `xdg-email` for a request list: "--utf8", "--subject" and "--body" with their
// texts when present, "--attach" with each attachment in number order (the run of numbers from 0),
// then one "mailto:" address, percent-encoded, when "to" is present. A hostile recipient or path
// gives an error and no arguments.
MailArguments buildMailArguments(const QStringList& request);

// What became of a hand-off to the mail client.
enum class LaunchOutcome {
    Started,       // xdg-email ran and handed the mail on
    NotFound,      // no xdg-email on the PATH
    FailedToStart, // it could not be started, or crashed
    NoMethod,      // it found no mail client (its exit status 3), or failed otherwise
};

// Starts the mail hand-off with an argument list (never a shell) and reports its outcome once, on
// the caller's thread, when the program has ended.
using MailLauncher = std::function<void(const QStringList& arguments, std::function<void(LaunchOutcome)> done)>;
// The real one: `xdg-email` found on the PATH, run by QProcess.
MailLauncher xdgEmailLauncher();

// The box shown when the mail client cannot be reached.
inline QString mailErrorCaption()
{
    return QStringLiteral("Errore");
}
inline QString mailErrorText()
{
    return QStringLiteral("Errore di connesione col programma di posta");
}

} // namespace tarvonel::mail
