/*
 * Turns the web site text of a record into a checked URL and passes it to an opener function. The
 * double click goes through the menu action, which picks the selected row's record, and the opener
 * is called at one place, with an address that passed the check.
 */
#include "WebSite.h"
#include "platform/Cp1252.h"

#include <QDesktopServices>

namespace tarvonel {

UrlOpener DesktopUrlOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::optional<QUrl> WebSiteAddress(const QString& site)
{
    QString address = site.trimmed();
    if (address.isEmpty() || address == QLatin1String("------"))
        return std::nullopt;
    // Such a name has no scheme, so the check below would refuse it without this prefix.
    if (cp1252::startsWithWithoutCase(address, u"www."))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool OpenWebSite(const QString& site, const UrlOpener& open)
{
    const std::optional<QUrl> url = WebSiteAddress(site);
    if (!url || !open)
        return false;
    // The desktop's answer is not reported, as a browser that fails tells the user itself.
    open(*url);
    return true;
}

bool ApriwebExecute(const CardData& card, bool covered, const UrlOpener& open)
{
    const int record = card.RecordOfRow(card.selectedRow);
    // Tested before the index below, where a negative record would convert to a huge std::size_t.
    if (covered || record < 0)
        return false;
    return OpenWebSite(card.Lv_pas1[static_cast<std::size_t>(record)].URL, open);
}

bool Lv_pasDblClick(const CardData& card, const UrlOpener& open)
{
    if (!card.actions.Apriweb)
        return false;
    return ApriwebExecute(card, false, open);
}

} // namespace tarvonel
