#pragma once

#include <QNetworkRequest>
#include <QUrl>

#include <chrono>

namespace tarvonel {

// The request settings of every download of both programs: an answer kept in memory, never cached,
// no cookies kept, a transfer timeout, at most a few redirects and only on the same server (scheme,
// host and port), and no content encoding asked for (Accept-Encoding: identity).
inline constexpr int kMaximumRedirects = 5;
QNetworkRequest makeDownloadRequest(const QUrl& url, std::chrono::milliseconds timeout,
                                    int maximumRedirects = kMaximumRedirects);

// The file at path (absolute, "/..."), below the server address base: base's own path is kept as a
// prefix, its query and fragment dropped.
QUrl serverFileUrl(const QUrl& base, const char* path);

} // namespace tarvonel
