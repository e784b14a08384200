#include "NetworkRequest.h"

namespace tarvonel {

QNetworkRequest makeDownloadRequest(const QUrl& url, std::chrono::milliseconds timeout, int maximumRedirects)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setMaximumRedirectsAllowed(maximumRedirects);
    // A redirect stays on the server asked: same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarvonel/3.0"));
    // Set by hand, the header keeps Qt from asking for gzip and decoding it, so size caps count the
    // bytes as sent.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

QUrl serverFileUrl(const QUrl& base, const char* path)
{
    QUrl url = base;
    QString prefix = url.path();
    // Path brings its own leading slash: "/app/" and "/x.txt" give "/app/x.txt", and a bare "/"
    // becomes an empty prefix.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + QLatin1String(path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace tarvonel
